#define QVNOH
// Class operands of the conditional operator against a value that a
// converting constructor takes (named objects, temporaries, casts, derived
// objects, classes whose copy needs code), and casts of class objects to
// their own class or a base: each copy and destruction is printed.
extern "C" int printf(const char *, ...);

struct S {
    int v;
    S(int x) : v(x) { printf(" S%d", v); }
    S(const S &o) : v(o.v + 10) { printf(" cp%d", v); }
    ~S() { printf(" ~S%d", v); }
};
struct D : S {
    D(int x) : S(x) {}
};
struct H {
    S s;
    int w;
    H(int x) : s(x), w(x) { printf(" H%d", w); }
    ~H() { printf(" ~H%d", w); }
};
struct DH : H {
    DH(int x) : H(x) {}
};

static S make(int x) { return S(x); }
static D make_d(int x) { return D(x); }
static S global_s(5);
static S &global_ref() { return global_s; }
static int take(S s) { return s.v; }

static void conditionals(int c)
{
    S t(7);
    D d(6);
    { int r = (c ? S(1) : 2).v; printf(" | temporary %d\n", r); }
    { int r = (c ? make(3) : 4).v; printf(" | call %d\n", r); }
    { int r = (!c ? 4 : make(9)).v; printf(" | call second %d\n", r); }
    { int r = (c ? (0, t) : 4).v; printf(" | comma %d\n", r); }
    { int r = (c ? (S)t : 4).v; printf(" | cast %d\n", r); }
    { int r = (c ? static_cast<S>(t) : 4).v; printf(" | static_cast %d\n", r); }
    { int r = (c ? (c ? t : global_s) : 4).v; printf(" | nested %d\n", r); }
    { int r = (c ? global_ref() : 4).v; printf(" | reference %d\n", r); }
    { int r = (c ? (t = global_s) : 4).v; printf(" | assignment %d\n", r); }
    { int r = (c ? d : 4).v; printf(" | derived %d\n", r); }
    { int r = (c ? (S)d : 4).v; printf(" | derived cast %d\n", r); }
    { int r = (c ? (c ? make(2) : t) : 4).v; printf(" | nested call %d\n", r); }
}

static void copies_need_code(int c)
{
    H h(3);
    DH d(4);
    { int r = (c ? h : 5).s.v; printf(" | named %d\n", r); }
    { int r = (!c ? 5 : h).s.v; printf(" | named second %d\n", r); }
    { int r = (c ? (H)d : 6).s.v; printf(" | sliced cast %d\n", r); }
    { int r = (c ? d : 7).s.v; printf(" | derived %d\n", r); }
}

static void casts()
{
    S t(7);
    { int r = ((S)t).v; printf(" | named %d\n", r); }
    { int r = static_cast<S>(t).v; printf(" | static_cast %d\n", r); }
    { int r = take((S)t); printf(" | argument %d\n", r); }
    { S u = (S)t; printf(" | initialiser %d\n", u.v); }
    { S u((S)t); printf(" | direct %d\n", u.v); }
    { int r = ((S)S(3)).v; printf(" | temporary %d\n", r); }
    { int r = ((S)D(2)).v; printf(" | derived temporary %d\n", r); }
    { int r = ((S)make_d(4)).v; printf(" | derived call %d\n", r); }
    { S u = (S)make_d(5); printf(" | derived initialiser %d\n", u.v); }
}

int main(int argc, char **)
{
    conditionals(argc > 0);
    printf("after conditionals\n");
    copies_need_code(argc > 0);
    printf("after copies\n");
    casts();
    printf("end\n");
    return 0;
}
