#define QVNOH
// Elements and members of classes with constructors given by lists: arrays
// with `= {...}` and `{...}`, converting constructors per element, nested
// arrays, members of aggregates, static and global objects, elements that
// are destroyed in reverse order, a conditional whose branches convert, and
// array members given braced lists by a constructor (the rest zeroed, or
// for class elements default-constructed; destroyed last to first),
// ?: between a named object with a copy constructor and a converted value,
// and ?: whose class temporary becomes the result itself (no copy of it):
// against a converted value, another temporary, a named object (copied).
extern "C" int printf(const char *, ...);

struct num { int v; num(int x) { v = x * 2; } };
struct two { int a, b; two(int x, int y) { a = x; b = y * 3; } };
struct pair2 { num a; num b; };
struct holder { int k; num n; };
struct wrap { num n[2]; int z; };
struct outer { two t; int z; };
struct agg { int a, b; };
struct dt { int a; ~dt() { printf("bye %d\n", a); } };

struct arr {
    int k;
    int a[4];
    const char *names[2];
    double d[2];
    arr(int x) : k(x), a{ x, x + 1 }, names{ "p", "q" }, d{ 1.5 } {}
};

static void soil_stack()
{
    volatile int junk[64];
    for (int i = 0; i < 64; i++)
        junk[i] = 0x5555 + i;
}

static void array_members()
{
    arr v(3);
    printf("array members %d %d %d %d %d %s %s %g %g\n", v.k, v.a[0], v.a[1], v.a[2], v.a[3], v.names[0],
           v.names[1], v.d[0], v.d[1]);
}

struct cn {
    int v;
    cn(int x) { v = x; printf("make %d\n", v); }
    cn(const cn &o) { v = o.v + 100; printf("copy %d\n", v); }
    ~cn() { printf("drop %d\n", v); }
};

static void copied_branches()
{
    cn a(1);
    for (int i = 0; i < 2; i++) {
        cn r = i ? a : 7;
        printf("got %d\n", r.v);
        printf("value %d\n", (i ? 8 : a).v);
    }
}

struct el {
    int v, w;
    el() : v(-1), w(0) { printf("el() "); }
    el(int a) : v(a), w(0) { printf("el(%d) ", a); }
    el(int a, int b) : v(a), w(b) { printf("el(%d,%d) ", a, b); }
    el(const el &o) : v(o.v + 100), w(o.w) { printf("el copy %d ", o.v); }
    ~el() { printf("~el %d ", v); }
};
struct pt { int x, y; };
struct row {
    int k;
    el a[5];
    pt p[3];
    row() : k(1), a{ 2, { 3, 4 }, 5 }, p{ { 1, 2 }, { 3 } } { printf("row\n"); }
    row(int) : k(2), a{ 7 } { printf("row(int)\n"); }
    ~row() { printf("~row\n"); }
};
struct copies2 {
    el t[2];
    copies2(const el &x) : t{ x, x } { printf("copies2\n"); }
};
// More elements than the list names: the rest are built in a loop.
struct long_row {
    el b[9];
    long_row() : b{ 4, 5 } { printf("long_row\n"); }
};

static void class_array_members()
{
    soil_stack();
    {
        row r;
        for (int i = 0; i < 5; i++)
            printf("%d/%d ", r.a[i].v, r.a[i].w);
        for (int i = 0; i < 3; i++)
            printf("%d,%d ", r.p[i].x, r.p[i].y);
        printf("\n");
    }
    printf("\n");
    {
        row r(0);
        printf("%d %d\n", r.a[0].v, r.a[4].v);
    }
    printf("\n");
    {
        el x(5);
        copies2 c(x);
        printf("%d %d\n", c.t[0].v, c.t[1].v);
    }
    printf("\n");
    {
        long_row r;
        el loose[7] = { 6 };
        for (int i = 0; i < 9; i++)
            printf("%d ", r.b[i].v);
        for (int i = 0; i < 7; i++)
            printf("%d ", loose[i].v);
        printf("\n");
    }
    printf("\n");
}

// Keeps its own address, so a bytewise copy of it is seen.
struct at_home {
    int v;
    at_home *self;
    at_home(int x) { v = x; self = this; printf("home %d\n", v); }
    at_home(const at_home &o) { v = o.v + 100; self = this; printf("home copy %d\n", v); }
    ~at_home() { printf("leave %d%s\n", v, self == this ? "" : " moved"); }
};
static int look(const at_home &h) { return h.v + (h.self == &h ? 0 : 1000); }
// A copy constructor but no destructor.
struct copied_only {
    int v;
    copied_only(int x) { v = x; }
    copied_only(const copied_only &o) { v = o.v + 50; printf("copied %d\n", v); }
};

static void temporary_branches()
{
    at_home named(9);
    for (int i = 0; i < 2; i++) {
        printf("round %d\n", i);
        printf("converted %d\n", look(i ? at_home(1) : 2));
        printf("third %d\n", look(i ? 3 : at_home(4)));
        printf("two temporaries %d\n", (i ? cn(5) : cn(6)).v);
        printf("named %d\n", look(i ? at_home(7) : named));
        cn kept = i ? 8.5 : cn(10);
        printf("kept %d\n", kept.v);
        printf("member %d\n", (i ? at_home(11) : 12).v);
        copied_only co(3);
        printf("copy only %d\n", (i ? copied_only(4) : co).v);
    }
    printf("constant %d %d\n", look(1 ? at_home(13) : 14), look(0 ? at_home(15) : 16));
}

num glob[2] = { 7, 8 };
num g1 = { 5 };
num g2 = 6;
two gt[2] = { { 1, 2 }, two(3, 4) };
outer ou = { { 5, 6 }, 7 };

int main()
{
    num list[2] = { 5, 6 };
    num direct[3]{ 1, 2, 3 };
    printf("lists %d %d %d %d %d\n", list[0].v, list[1].v, direct[0].v, direct[1].v, direct[2].v);
    pair2 p = { 3, 4 };
    holder h = { 1, 9 };
    printf("members %d %d %d %d\n", p.a.v, p.b.v, h.k, h.n.v);
    static num st[2] = { 1, 2 };
    printf("static %d %d %d %d %d %d\n", glob[0].v, glob[1].v, st[0].v, st[1].v, g1.v, g2.v);
    num grid[2][1] = { { 5 }, { 6 } };
    wrap w = { { 3, 4 }, 5 };
    printf("nested %d %d %d %d %d\n", grid[0][0].v, grid[1][0].v, w.n[0].v, w.n[1].v, w.z);
    printf("pairs %d %d %d %d %d %d %d\n", gt[0].a, gt[0].b, gt[1].a, gt[1].b, ou.t.a, ou.t.b, ou.z);
    two lt[2] = { { 1, 2 }, { 3, 4 } };
    two ld[2]{ { 5, 6 }, two(7, 8) };
    printf("local pairs %d %d %d %d\n", lt[1].a, lt[1].b, ld[0].b, ld[1].a);
    agg g{ 1, 2 };
    printf("aggregate %d %d\n", g.a, g.b);
    int c = 1;
    num m = c ? num(2) : 3;
    num m2 = !c ? num(2) : 3;
    printf("conditional %d %d\n", m.v, m2.v);
    soil_stack();
    array_members();
    class_array_members();
    copied_branches();
    temporary_branches();
    {
        dt d{ 4 };
        dt ds[2]{ { 7 }, { 8 } };
        dt de[2] = { { 9 }, { 10 } };
    }
    return 0;
}
