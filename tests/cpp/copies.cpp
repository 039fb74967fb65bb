#define QVNOH
// Copies and assignments of class objects: user copy constructors and
// operator=, the generated copy constructor and assignment of classes whose
// bases or members need calls (block copies between them), by-value
// arguments and returns, temporaries that become the object they
// initialise, derived objects copied and assigned into bases with virtual
// functions, const and reference members, braced and parenthesised
// constructor arguments, long arrays of parts (copied and assigned in
// loops), parts whose operator= takes other types or is a base's. Every
// call is counted and the counts printed.
extern "C" int printf(const char *, ...);

static int made, copied, assigned, destroyed;

static void counts(const char *where)
{
    printf("%s: made %d copied %d assigned %d destroyed %d\n", where, made, copied, assigned,
           destroyed);
}

struct Tag {
    int id;
    Tag(int i = 0) : id(i) { made++; }
    Tag(const Tag &o) : id(o.id * 10) { copied++; printf("Tag copy %d\n", o.id); }
    Tag &operator=(const Tag &o)
    {
        id = o.id + 1;
        assigned++;
        printf("Tag = %d\n", o.id);
        return *this;
    }
    ~Tag() { destroyed++; }
};

// No copy constructor of its own: the member's is called between block
// copies of the bytes around it.
struct Mixed {
    char c;
    double d;
    Tag t;
    int tail[3];
    Mixed(int x) : c('a' + x), d(x / 4.0), t(x)
    {
        for (int i = 0; i < 3; i++)
            tail[i] = x + i;
    }
};

struct Pair {
    Tag left;
    int gap;
    Tag right;
    Pair(int a, int b) : left(a), gap(a + b), right(b) {}
};

struct Arr {
    Tag tags[3];
    int n;
    Arr() : n(3)
    {
        for (int i = 0; i < 3; i++)
            tags[i].id = i + 1;
    }
};

struct Base {
    int b;
    Tag t;
    Base(int x) : b(x), t(x + 1) {}
    virtual int who() const { return 1; }
    virtual ~Base() {}
};

struct Derived : Base {
    int d;
    Tag u;
    Derived(int x) : Base(x), d(x * 2), u(x + 2) {}
    int who() const { return 2; }
};

struct Plain {
    int a;
    double z;
};

struct Own {
    Plain p;
    Tag t;
    Own(int x) : t(x) { p.a = x; p.z = x * 1.5; }
    Own(const Own &o) : t(o.t.id + 5) { p = o.p; p.a += 100; printf("Own copy %d\n", o.p.a); }
};

struct Fixed {
    const int k;
    int &r;
    int n;
    Fixed(int a, int &b) : k(a), r(b), n(a + 1) {}
};

struct Number {
    int v;
    Number(int x = 0) : v(x) { made++; printf("Number(%d)\n", x); }
    Number(int x, int y) : v(x * y) { made++; printf("Number(%d,%d)\n", x, y); }
    Number(const Number &o) : v(o.v + 1) { copied++; printf("Number copy %d\n", o.v); }
    ~Number() { destroyed++; printf("~Number %d\n", v); }
    int triple() const { return v * 3; }
};

// Copy constructors that copy their parts with generated copies.
struct Pod {
    int p;
};

struct Outer : Pod, Base {
    Mixed m;
    int k;
    Outer(int x) : Base(x), m(x), k(x) { p = x + 1; }
    Outer(const Outer &o) : Pod(o), Base(o), m(o.m), k(o.k + 1) { printf("Outer copy\n"); }
    int who() const { return 3; }
    Mixed get() const { return m; }
};

struct Last : Outer {
    Last(int x) : Outer(x) {}
    int who() const { return 4; }
};

// Filled from lists member by member: members with constructors are
// constructed in place, the ones the list does not reach by default.
struct Bag {
    Number first;
    int count;
    Number second;
    Number more[2];
};

struct Point {
    int x, y;
};

struct Labelled {
    Point p;
    Number n;
};

// operator= taking its class by value: the generated assignment of a
// holder passes it a copy.
struct ByValue {
    int x;
    ByValue(int a = 0) : x(a) {}
    ByValue(const ByValue &o) : x(o.x + 1) { copied++; printf("ByValue copy %d\n", o.x); }
    ~ByValue() { destroyed++; }
    ByValue &operator=(ByValue o)
    {
        x = o.x * 10;
        assigned++;
        printf("ByValue = %d\n", o.x);
        return *this;
    }
};

struct HoldsByValue {
    int k;
    ByValue v;
    double d;
};

// Braced member initialisers, in the class and out of it.
struct Braced {
    Number n;
    int k;
    Braced() : n{5}, k{3} {}
    Braced(int x);
};

Braced::Braced(int x) : n{x, 2}, k{x + 1} {}

// Long arrays of parts are copied and assigned in loops; the classes
// holding them have only the generated constructor.
struct Counted {
    int v;
    Counted() : v(0) {}
    Counted(const Counted &o) : v(o.v + 1) { copied++; }
    Counted &operator=(const Counted &o)
    {
        v = o.v + 10;
        assigned++;
        return *this;
    }
};

struct Row {
    char head;
    Counted cells[300];
    int tail;
};

struct Grid {
    Counted g[20][30];
    Row rows[2];
    char c;
};

struct Single {
    int k;
    Counted c;
};

// Parts whose operator= functions take other types, or whose copy
// assignment is a base's: the generated one of the part (or the base's
// through it) is used, as in any assignment.
struct OnlyInt {
    int v;
    OnlyInt() : v(1) {}
    OnlyInt &operator=(int x)
    {
        v = x * 100;
        return *this;
    }
};

struct Overloads {
    int v;
    Overloads() : v(3) {}
    Overloads &operator=(int x)
    {
        v = -x;
        return *this;
    }
    Overloads &operator=(Overloads &o)
    {
        v = o.v * 3;
        return *this;
    }
    Overloads &operator=(const Overloads &o)
    {
        v = o.v * 2;
        assigned++;
        return *this;
    }
    Overloads &operator=(const char *) { v = 77; return *this; }
};

struct Assigning {
    int bv;
    Assigning() : bv(5) {}
    Assigning &operator=(const Assigning &o)
    {
        bv = o.bv + 1;
        assigned++;
        return *this;
    }
};

struct NoOwnAssign : Assigning {
    int dv;
};

// Copies into classes with virtual bases whose parts need calls: each
// virtual base is found through the source's table.
struct VPart {
    int v;
    Counted vp;
};
struct VOwn {
    int w;
    VOwn() : w(1) {}
    VOwn(const VOwn &o) : w(o.w + 10) { copied++; }
    VOwn &operator=(const VOwn &o)
    {
        w = o.w + 20;
        assigned++;
        return *this;
    }
};
struct VOwnUser : virtual VOwn {
    int u;
};
struct VOwnLower : VOwnUser {
    int x;
};
struct VLeft : virtual VPart {
    int a;
    Counted ap;
};
struct VLower : VLeft {
    int b;
};
struct VRight : virtual VPart {
    int c;
};
struct VBoth : VLeft, VRight {
    int d;
};

struct HoldsVirtual {
    int h;
    VLower m;
    VBoth n[2];
};

struct Single2 : Single {
    int more;
};

struct Holders {
    OnlyInt o;
    Overloads w;
    NoOwnAssign n[6];
    ByValue b[5];
};

static Mixed global_mixed(6);
static Mixed global_copy = global_mixed;

static Mixed mixed_pool[3] = { Mixed(1), Mixed(2), Mixed(3) };
static Number number_pool[2] = { Number(20), Number(30) };

static int by_value(Mixed m) { return m.t.id + m.tail[2]; }
static int slice(Base b) { return b.who() * 100 + b.b; }
static Base as_base(const Derived &d) { return d; }
struct Wrap {
    int w;
    Wrap(const Number &n) : w(n.v * 2) {}
};

static Number make(int x) { return Number(x); }
static Number pass(Number n) { return n; }
static Pair pair_of(const Pair &p) { return p; }

int main()
{
    {
        Mixed m(2);
        Mixed n = m;
        Mixed o(n);
        printf("mixed %c %g %d %d %d\n", o.c, o.d, o.t.id, o.tail[0], o.tail[2]);
        n = m;
        printf("assigned %c %d %d\n", n.c, n.t.id, n.tail[1]);
        int r = by_value(m);
        printf("by value %d\n", r);
    }
    counts("mixed");
    {
        Pair p(3, 4);
        Pair q = p;
        printf("pair %d %d %d\n", q.left.id, q.gap, q.right.id);
        Pair s = pair_of(q);
        printf("returned %d %d %d\n", s.left.id, s.gap, s.right.id);
        s = p;
        printf("pair = %d %d %d\n", s.left.id, s.gap, s.right.id);
        Arr a;
        Arr b(a);
        b = a;
        printf("arr %d %d %d %d\n", b.tags[0].id, b.tags[1].id, b.tags[2].id, b.n);
    }
    counts("pairs");
    {
        Derived d(3);
        Base b = d;
        printf("sliced %d %d %d\n", b.who(), b.b, b.t.id);
        Base c(d);
        printf("sliced2 %d %d %d\n", c.who(), c.b, c.t.id);
        b = d;
        printf("assigned %d %d %d\n", b.who(), b.b, b.t.id);
        int r = slice(d);
        printf("slice %d\n", r);
        Base e = as_base(d);
        printf("as base %d %d\n", e.who(), e.t.id);
        Derived d2(d);
        printf("d2 %d %d %d %d %d\n", d2.who(), d2.b, d2.d, d2.t.id, d2.u.id);
        Derived d3(7);
        d3 = d;
        Base *bp = &d3;
        printf("d3 %d %d %d %d %d\n", bp->who(), d3.b, d3.d, d3.t.id, d3.u.id);
        // assigned through a reference to a base part: the object keeps
        // its own tables
        Base &rb = d3;
        rb = b;
        Base &sb = d2;
        sb = d;
        printf("through base %d %d %d %d\n", d3.who(), d3.b, d2.who(), d2.t.id);
    }
    counts("bases");
    {
        Own a(4);
        Own b = a;
        Own c(b);
        printf("own %d %g %d %d\n", c.p.a, c.p.z, b.t.id, c.t.id);
        int x = 10;
        Fixed f(1, x);
        Fixed g(f);
        Fixed h = g;
        x = 11;
        printf("fixed %d %d %d %d %d\n", g.k, g.r, h.k, h.r, h.n);
    }
    counts("own");
    {
        Number a{3};
        Number b = {4};
        Number c{2, 5};
        Number d = Number(6);
        printf("numbers %d %d %d %d\n", a.v, b.v, c.v, d.v);
        printf("temporary %d\n", Number(8).triple());
        printf("after the temporary\n");
        Number e = make(5);
        printf("made %d\n", e.v);
        Number f = pass(e);
        printf("passed %d\n", f.v);
        int v = 4;
        Number w(v * 10);
        Number u(v);
        printf("w %d u %d\n", w.v, u.v);
        Wrap x(Number(6));
        Wrap y((Number(v)));
        printf("wrapped %d %d\n", x.w, y.w);
    }
    counts("numbers");
    {
        // the source's side effects run once
        int i = 0;
        Mixed a(mixed_pool[i++]);
        Mixed b = mixed_pool[i++];
        Number c(number_pool[--i]);
        Number d(make(i + 40));
        printf("sources %d %d %d %d %d\n", a.t.id, b.t.id, c.v, d.v, i);
    }
    counts("sources");
    {
        printf("globals %d %d\n", global_copy.t.id, global_copy.tail[2]);
        Outer o(2);
        Outer p(o);
        printf("outer %d %d %d %d %d %d\n", p.p, p.b, p.t.id, p.m.t.id, p.k, p.who());
        Mixed q = p.get();
        Mixed *h = new Mixed(q);
        printf("got %d heap %d\n", q.t.id, h->t.id);
        delete h;
        Last l(5);
        Outer c = l;
        Base &r = c;
        Base z = l;
        printf("from last %d %d %d %d %d\n", c.who(), r.who(), c.k, z.who(), z.t.id);
    }
    counts("parts");
    {
        // array elements from a list: moved temporaries, converted values,
        // copies, braced arguments and default-constructed rest
        Number a(10);
        Number list[5] = { Number(1), 2, a, { 3, 4 } };
        printf("list %d %d %d %d %d\n", list[0].v, list[1].v, list[2].v, list[3].v, list[4].v);
    }
    counts("list");
    {
        Bag b = { Number(1), 4 };
        printf("bag %d %d %d %d %d\n", b.first.v, b.count, b.second.v, b.more[0].v, b.more[1].v);
        Number n(3);
        Bag bags[2] = { { n, 5, 6, { 8 } } };
        printf("bags %d %d %d %d %d\n", bags[0].first.v, bags[0].second.v, bags[0].more[0].v,
               bags[0].more[1].v, bags[1].first.v);
        Bag copy[1] = { b };
        printf("copy %d %d\n", copy[0].first.v, copy[0].more[1].v);
        Labelled l = { { 1, 2 }, 9 };
        Labelled m = { 3, 4, Number(5) };
        printf("labelled %d %d %d %d %d\n", l.p.x, l.p.y, l.n.v, m.p.y, m.n.v);
    }
    counts("lists of members");
    {
        HoldsByValue a, b;
        a.k = 1;
        a.v.x = 2;
        a.d = 1.5;
        b = a;
        printf("by value = %d %d %g\n", b.k, b.v.x, b.d);
    }
    counts("by value =");
    {
        Braced a, b(8);
        printf("braced %d %d %d %d\n", a.n.v, a.k, b.n.v, b.k);
    }
    counts("braced members");
    {
        Row a;
        a.head = 'h';
        a.tail = 2;
        for (int i = 0; i < 300; i++)
            a.cells[i].v = i;
        Row b(a);
        printf("row copy %c %d %d %d %d\n", b.head, b.tail, b.cells[0].v, b.cells[150].v,
               b.cells[299].v);
        Row c;
        c = a;
        printf("row = %d %d %d\n", c.tail, c.cells[0].v, c.cells[299].v);
        Grid g;
        for (int i = 0; i < 20; i++)
            for (int j = 0; j < 30; j++)
                g.g[i][j].v = i * 100 + j;
        g.rows[1].cells[299].v = 5;
        g.c = 'x';
        Grid h = g;
        Grid k;
        k = g;
        printf("grid %d %d %d %c %d %d %c\n", h.g[0][0].v, h.g[19][29].v, k.g[3][4].v, h.c,
               h.rows[1].cells[299].v, k.rows[1].cells[299].v, k.c);
        Single s;
        s.k = 4;
        s.c.v = 7;
        Single t(s);
        Single u = t;
        printf("single %d %d %d\n", t.k, t.c.v, u.c.v);
    }
    counts("long arrays");
    {
        Holders a, b;
        a.o.v = 9;
        a.w.v = 21;
        for (int i = 0; i < 6; i++) {
            a.n[i].bv = 30 + i;
            a.n[i].dv = 40 + i;
        }
        for (int i = 0; i < 5; i++)
            a.b[i].x = i;
        b = a;
        printf("holders %d %d %d %d %d %d %d\n", b.o.v, b.w.v, b.n[0].bv, b.n[5].bv, b.n[5].dv,
               b.b[0].x, b.b[4].x);
        NoOwnAssign d;
        d.bv = 50;
        d.dv = 51;
        b.n[2] = d;
        b.o = a.o;
        b.o = 4;
        printf("direct %d %d %d\n", b.n[2].bv, b.n[2].dv, b.o.v);
    }
    counts("operator= of parts");
    {
        // copies from a cast to the class of a derived object
        Single2 m;
        m.k = 1;
        m.c.v = 2;
        Single g = (Single)m;
        Single h((Single)m);
        Single i(static_cast<Single>(m));
        printf("casts %d %d %d %d\n", g.k, g.c.v, h.c.v, i.c.v);
    }
    counts("casts");
    {
        VLower b;
        b.v = 5;
        b.vp.v = 50;
        b.a = 6;
        b.ap.v = 60;
        b.b = 7;
        VLeft l = b;
        VLeft l2(b);
        VLower b2(b);
        printf("virtual bases %d %d %d %d %d %d %d\n", l.v, l.vp.v, l.a, l.ap.v, l2.vp.v, b2.vp.v,
               b2.b);
        VBoth d;
        d.v = 8;
        d.vp.v = 80;
        d.ap.v = 81;
        d.c = 9;
        VLeft l3 = d;
        VRight r3 = d;
        VPart p = d;
        VLeft &ref = b2;
        VLeft l4 = ref;
        VPart *pp = &l4;
        printf("virtual bases %d %d %d %d %d %d %d %d\n", l3.v, l3.vp.v, l3.ap.v, r3.vp.v, r3.c, p.vp.v,
               l4.vp.v, pp->v);
        VOwnLower o;
        o.w = 4;
        o.u = 3;
        VOwnUser ou = o;
        printf("virtual base copied by its own %d %d\n", ou.w, ou.u);
        // assignments: a target that is a base part of a larger object keeps
        // the members the larger object has where a complete one has its
        // virtual base
        VLeft x;
        x = l;
        VLeft &part = b2;
        part = l3;
        VLower b3;
        b3.b = 70;
        b3 = b2;
        printf("virtual bases = %d %d %d %d %d %d %d\n", x.vp.v, x.ap.v, b2.v, b2.vp.v, b2.b,
               b3.vp.v, b3.b);
        VOwnLower o2;
        o2.x = 44;
        VOwnUser &ou2 = o2;
        ou2 = ou;
        printf("virtual base = by its own %d %d %d\n", o2.w, o2.u, o2.x);
        // derived objects assigned into classes with virtual bases
        VLeft y;
        y = b2;
        VRight z;
        z = d;
        VLeft &yr = b3;
        yr = d;
        printf("derived = %d %d %d %d %d %d %d\n", y.v, y.vp.v, y.ap.v, z.vp.v, z.c, b3.vp.v, b3.b);
        HoldsVirtual hv;
        hv.m = b2;
        hv.n[1] = d;
        HoldsVirtual hw(hv);
        VPart *vp = &hw.n[1];
        printf("members with virtual bases %d %d %d %d %d\n", hw.m.v, hw.m.vp.v, hw.m.b, vp->vp.v,
               hw.n[1].ap.v);
    }
    counts("virtual bases");
    return 0;
}
