/*
 * Traces object lifetimes by printing from constructors, copy constructors and destructors while
 * class values pass through conditionals and casts. Copying adds 10 to the stored value, so a
 * result also tells how many copies it went through. The blocks in braces end the life of their
 * local objects before the next case starts, but t is shared between cases. Two further functions
 * check slicing to bases and operands that are not evaluated.
 */
#define QVNOH
// Class operands of the conditional operator against a value that a
// converting constructor takes (named objects, temporaries, casts, derived
// objects, classes whose copy needs code), and casts of class objects to
// their own class or a base (at an offset, with a table, a virtual one):
// each copy and destruction is printed.
extern "C" int printf(const char *, ...);

// There is no assignment operator here, so assignment copies v unchanged and prints nothing,
// unlike copy construction.
struct S {
    int v;
    S(int x) : v(x) { printf(" S%d", v); }
    S(const S &o) : v(o.v + 10) { printf(" cp%d", v); }
    ~S() { printf(" ~S%d", v); }
};
struct D : S {
    D(int x) : S(x) {}
};
// The implicit copy constructor copies s through S, which adds 10 and prints, but copies w
// unchanged and prints no H. The destructor still prints for such a copy.
struct H {
    S s;
    int w;
    H(int x) : s(x), w(x) { printf(" H%d", w); }
    ~H() { printf(" ~H%d", w); }
};
struct DH : H {
    DH(int x) : H(x) {}
};

struct A {
    int v;
    A(int x) : v(x) { printf(" A%d", v); }
    A(const A &o) : v(o.v + 10) { printf(" cpA%d", v); }
    // Adding 100 separates assignment from copying: A(3) = A(4) stores 104, and initializing u
    // from the returned reference copies that to 114.
    A &operator=(const A &o) { v = o.v + 100; printf(" as%d", v); return *this; }
    A &operator+=(int k) { v += k; return *this; }
    A operator<<(int k) const { return A(v << k); }
    ~A() { printf(" ~A%d", v); }
};

static S make(int x) { return S(x); }
static D make_d(int x) { return D(x); }
// Constructed before main starts and destroyed after it returns, so its output surrounds the rest.
static S global_s(5);
static S &global_ref() { return global_s; }
static int take(S s) { return s.v; }

static void conditionals(int c)
{
    // The case that assigns global_s changes t from 7 to 5, and later cases see that value.
    // Reordering the blocks would change their output.
    S t(7);
    // Pairing d with an int makes the result a new D, so its value is a copy: 6 becomes 16.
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
    { int r = (S(1) = t).v; printf(" | assigned temporary %d\n", r); }
    { S u = (S(3) = t); printf(" | copied from assigned temporary %d\n", u.v); }
    { A u = (A(3) = A(4)); printf(" | through operator= %d\n", u.v); }
    { A u = (A(5) += 2); printf(" | compound operator %d\n", u.v); }
    { A u = (A(6) << 1); printf(" | by value %d\n", u.v); }
}

static void copies_need_code(int c)
{
    // A conditional with an int operand yields a new H, so the named case reads s.v as 13 while h
    // itself keeps 3.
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

struct cb_x { int x; cb_x() : x(3) {} };
struct cb_v { int v; cb_v() : v(1) {} virtual int f() { return v + 100; } };
struct cb_y : cb_x, cb_v { cb_y() { v = 8; } };
struct cb_vb { int w; cb_vb() : w(2) {} };
struct cb_z : virtual cb_vb { int z; cb_z() : z(9) { w = 6; } };
// The virtual base is built first with w == 2, then cb_z sets it to 6 and this constructor to 12,
// so a slice of zz has w == 12.
struct cb_zz : cb_z { int zz; cb_zz() : zz(4) { w = 12; } };

static void base_casts()
{
    cb_y y;
    cb_z z;
    cb_zz zz;
    cb_x x0;
    // The result is a full cb_v object with its own virtual table, so f() gives 8 + 100 = 108.
    cb_v a = (cb_v)y;
    cb_vb b = (cb_vb)z;
    cb_vb c = static_cast<cb_vb>(zz);
    cb_x d = (cb_x)y;
    int q = ((cb_vb)zz).w;
    printf("base casts %d %d %d %d %d %d %d %d %d %d\n", a.v, a.f(), b.w, c.w, d.x, q, ((cb_vb)z).w,
           ((cb_v)y).f(), ((cb_x)y).x, ((cb_x)x0).x);
}

/* The tables of a class first set up inside an unevaluated operand: no
 * object of the class is made before. */
struct ue_v { int v; ue_v() : v(1) {} virtual int f() { return v; } };
struct ue_w : ue_v { int w; ue_w() : w(2) {} int f() { return w; } };
struct ue_b { int b; ue_b() : b(3) {} virtual int g() { return b; } };
struct ue_d : virtual ue_b { int d; ue_d() : d(4) {} };

static void unevaluated_operands()
{
    ue_w a;
    ue_d e;
    // The operand is not evaluated, so no ue_v temporary is built; just the size is taken.
    int k = sizeof(ue_v(a));
    decltype(ue_b(e)) t = e;
    // Slices a to its base, so z.f() runs the base version and gives 1, whereas a.f() gives 2.
    ue_v z(a);
    printf("unevaluated %d %d %d %d %d\n", k, (int)sizeof(ue_b(e)), z.f(), t.g(), a.f());
}

int main(int argc, char **)
{
    unevaluated_operands();
    base_casts();
    // The argument comes from argc, so the choice is made from a run-time value. With a program
    // name present it is 1 and the class operand is taken.
    conditionals(argc > 0);
    printf("after conditionals\n");
    copies_need_code(argc > 0);
    printf("after copies\n");
    casts();
    printf("end\n");
    return 0;
}
