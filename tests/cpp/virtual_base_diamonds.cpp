#define QVNOH
// Diamonds with virtual bases and data in every class: a class that is both
// a virtual and a non-virtual base of one object, reached by qualified names
// (of members and of functions, inside member functions and through objects,
// pointers and nested qualifiers) and by casts both ways; copies and
// assignments into classes with virtual bases from derived objects and from
// parts of larger objects (the virtual bases taken where each object's table
// puts them, parts with copy constructors and operator=); references bound
// to a virtual base of an object that is itself part of a larger one;
// pointers to a derived and a base class compared (as base pointers),
// stored into static arrays of base pointers and given to pointer,
// reference and object members in member initialisers; derived objects as
// default arguments of base class parameters; and
// virtual calls (also through base pointers, and dynamic_cast) made in the
// constructors and destructors of every level, which reach the overriders
// of the class being built or taken down: intermediate classes with
// virtual bases, one sharing its base's virtual-base table pointer, a
// virtual base with a virtual base of its own, a class introducing virtual
// functions of its own, objects on the heap, in arrays, as members and in
// static data.
extern "C" int printf(const char *, ...);

/* ---- qualified names: P is a non-virtual base through Q1, a virtual one
 * through Q2 */
struct P {
    int x;
    P() : x(1) {}
    int get() { return x; }
    virtual int tag() { return 100 + x; }
};
struct Q1 : P {
    int q1;
    Q1() : q1(2) { x = 10; }
};
struct Q2 : virtual P {
    int q2;
    Q2() : q2(3) { x = 20; }
};
struct QD : Q1, Q2 {
    int qd;
    QD() : qd(4) {}
    int names() { return Q1::x * 1000 + Q2::x; }
    int calls() { return Q1::get() * 1000 + Q2::get(); }
    int tags() { return Q1::tag() * 1000 + Q2::tag(); }
    int through_this() { return this->Q1::x * 1000 + this->Q2::x; }
};
struct QE : QD {
    int qe;
    QE() : qe(5) {}
    int nested() { return QD::Q1::x * 1000 + QD::Q2::x; }
    int calls() { return Q1::get() * 1000 + Q2::get(); }
};
/* the qualifier class itself lies behind a virtual base */
struct QC : virtual Q1 {
    int qc;
    QC() : qc(6) {}
};
struct QF : QC, Q2 {
    int qf;
    QF() : qf(7) {}
    int names() { return Q1::x * 10000 + Q2::x * 100 + QC::x; }
    void set(int a, int b) { QC::x = a; Q2::x = b; }
};

static void qualified_names()
{
    printf("-- qualified\n");
    QD d;
    printf("inside %d %d %d %d\n", d.names(), d.calls(), d.tags(), d.through_this());
    printf("object %d %d %d %d\n", d.Q1::x, d.Q2::x, d.Q1::get(), d.Q2::get());
    d.Q1::x = 11;
    d.Q2::x = 21;
    printf("set %d %d %d\n", d.names(), d.calls(), d.Q2::tag());
    Q1 *p1 = &d;
    Q2 *p2 = &d;
    P *v1 = p1, *v2 = p2;
    printf("casts %d %d %d %d\n", p1->x, p2->x, v1->x, v2->x);
    printf("back %d %d\n", (int)(static_cast<QD *>(p1) == &d), static_cast<QD *>(p1)->Q2::x);
    QE e;
    QE *pe = &e;
    e.Q1::x = 12;
    pe->Q2::x = 22;
    printf("QE %d %d %d %d %d\n", e.nested(), e.calls(), e.QD::Q1::x, pe->QD::Q2::x, pe->Q2::get());
    QF f;
    printf("QF %d %d %d %d\n", f.names(), f.QC::x, f.Q1::x, f.Q2::x);
    f.set(8, 9);
    f.QC::x += 30;
    printf("QF set %d %d %d\n", f.names(), f.QC::get(), f.Q2::get());
}

/* ---- copies and assignments */
static int copies, assigns;
struct Tag {
    int t;
    Tag() : t(0) {}
    Tag(const Tag &o) : t(o.t + 100) { copies++; }
    Tag &operator=(const Tag &o) { t = o.t + 1000; assigns++; return *this; }
};
struct V {
    int v;
    Tag vt;
    V() : v(1) {}
    virtual int who() { return 1; }
};
struct B : virtual V {
    int b;
    Tag bt;
    B() : b(2) {}
    int who() { return 2; }
};
struct C : virtual V {
    int c;
    C() : c(3) {}
};
struct D : B, C {
    int d;
    Tag dt;
    D() : d(4) {}
    int who() { return 4; }
};
struct E : D {
    int e;
    E() : e(5) {}
};
struct M {
    int m;
    B mb;
};

static void copies_and_assignments()
{
    printf("-- copies\n");
    E e;
    e.v = 11; e.b = 12; e.c = 13; e.d = 14;
    e.vt.t = 7; e.bt.t = 8; e.dt.t = 9;
    B b1 = e;
    printf("b1 %d %d %d %d %d\n", b1.v, b1.b, b1.vt.t, b1.bt.t, b1.who());
    C c1 = e;
    printf("c1 %d %d %d\n", c1.v, c1.c, c1.who());
    D d1 = e;
    printf("d1 %d %d %d %d %d %d %d\n", d1.v, d1.b, d1.c, d1.d, d1.vt.t, d1.dt.t, d1.who());
    B &rb = e;
    B b2 = rb;
    printf("b2 %d %d %d %d\n", b2.v, b2.vt.t, b2.bt.t, b2.who());
    printf("copies %d\n", copies);

    B b3;
    b3 = e;
    printf("b3 %d %d %d %d %d\n", b3.v, b3.b, b3.vt.t, b3.bt.t, b3.who());
    C c3;
    c3 = e;
    printf("c3 %d %d %d\n", c3.v, c3.c, c3.who());
    D d3;
    d3 = e;
    printf("d3 %d %d %d %d %d\n", d3.v, d3.vt.t, d3.bt.t, d3.dt.t, d3.who());
    /* targets that are parts of a larger object */
    E e2;
    B &rb2 = e2;
    rb2 = b1;
    printf("e2 %d %d %d %d %d %d\n", e2.v, e2.b, e2.c, e2.d, e2.vt.t, e2.who());
    C &rc2 = e2;
    rc2 = d1;
    printf("e2 %d %d %d\n", e2.v, e2.c, e2.vt.t);
    rb2 = rb;
    printf("e2 %d %d %d %d\n", e2.v, e2.b, e2.vt.t, e2.bt.t);
    M m1;
    m1.m = 3; m1.mb.v = 21; m1.mb.vt.t = 22;
    M m2 = m1;
    printf("m2 %d %d %d\n", m2.m, m2.mb.v, m2.mb.vt.t);
    M m3;
    m3 = m1;
    printf("m3 %d %d %d\n", m3.m, m3.mb.v, m3.mb.vt.t);
    V v1 = e;
    printf("v1 %d %d %d\n", v1.v, v1.vt.t, v1.who());
    V v2;
    v2 = rb;
    printf("v2 %d %d %d\n", v2.v, v2.vt.t, v2.who());
    /* each generated assignment on the way assigns its virtual bases */
    printf("copies %d assigns %d\n", copies, assigns);
}

/* copies whose virtual base has a copy constructor, a virtual base of a
 * virtual base, a class both virtual and non-virtual base */
struct W {
    int w;
    W() : w(2) {}
    W(const W &o) : w(o.w + 20) { printf("W(copy) %d\n", w); }
};
struct CV {
    int v;
    CV() : v(1) { printf("CV()\n"); }
    CV(const CV &o) : v(o.v + 10) { printf("CV(copy) %d\n", v); }
    virtual ~CV() { printf("~CV %d\n", v); }
};
struct CC : virtual CV {
    int c;
    W cw;
    CC() : c(3) {}
};
struct CD : CC {
    int d;
    CD() : d(4) { v = 5; cw.w = 6; }
};
struct CE : virtual CC {
    int e;
    CE() : e(7) {}
};
struct CF : CE, CD {
    int f;
    CF() : f(8) {}
};
CD global_cd;
CC global_cc = global_cd;

static void copies_with_constructors()
{
    printf("-- constructed copies\n");
    printf("global %d %d %d\n", global_cc.v, global_cc.c, global_cc.cw.w);
    CD d;
    d.v = 8;
    {
        CC c = d;
        printf("c %d %d %d\n", c.v, c.c, c.cw.w);
    }
    {
        CD d2 = d;
        printf("d2 %d %d\n", d2.v, d2.cw.w);
    }
    CF f;
    f.CE::v = 9;
    f.CD::c = 30;
    {
        CE e = f;
        printf("e %d %d %d\n", e.v, e.e, e.cw.w);
    }
    CE &re = f;
    CC &rc = re;
    CC *pc = &re;
    printf("refs %d %d %d %d\n", rc.c, rc.v, pc->c, f.CD::c);
    {
        CC c2 = rc;
        printf("c2 %d %d\n", c2.v, c2.cw.w);
    }
}

/* a class with virtual bases and its own copy constructor, copied as a
 * non-virtual base, a virtual base and both at once: its constructor
 * leaves the virtual bases to the complete object's copy */
struct UP {
    int p;
    UP() : p(1) {}
    UP(const UP &o) : p(o.p + 10) { printf("UP(copy) %d\n", p); }
    virtual ~UP() {}
};
struct UQ : virtual UP {
    int q;
    UQ() : q(2) {}
    UQ(const UQ &o) : UP(o), q(o.q + 20) { printf("UQ(copy) %d %d\n", p, q); }
};
struct UR : virtual UQ { int r; UR() : r(3) {} };
struct US : UQ { int s; US() : s(4) {} };
struct UT : US, UR { int t; UT() : t(5) {} };

static void user_copies_with_virtual_bases()
{
    printf("-- user copies\n");
    UR r;
    r.p = 7; r.q = 8;
    UR r2 = r;
    printf("r2 %d %d %d\n", r2.p, r2.q, r2.r);
    US s;
    s.p = 9;
    US s2 = s;
    printf("s2 %d %d %d\n", s2.p, s2.q, s2.s);
    UT t;
    t.p = 11; t.US::q = 12; t.UR::q = 13;
    UT t2 = t;
    printf("t2 %d %d %d\n", t2.p, t2.US::q, t2.UR::q);
    UR r3 = t;
    printf("r3 %d %d\n", r3.p, r3.q);
}

/* ---- pointer comparisons and static pointers */
struct NA { int a; };
struct NB { int b; };
struct ND : NA, NB { int d; };
ND global_nd;
CD *global_pcd = &global_cd;
CV *global_bases[] = { global_pcd, &global_cd, &global_cc };
NB *global_nbs[] = { &global_nd };
struct PtrHolder {
    CC *c;
    int n;
} global_holder = { &global_cd, 2 };
int global_same = (CV *)global_pcd == &global_cd;
struct Members {
    CV *pv;
    CV &rv;
    NB *pb;
    NB &rb;
    NB b;
    Members(CD *d, CC &c, ND &n) : pv(d), rv(c), pb(&n), rb(n), b(n) {}
};

E global_e;
static int plain_default(NB b = global_nd) { return b.b; }
static int virtual_default(C c = global_e) { return c.v * 100 + c.c; }
static int virtual_base_default(V v = global_e) { return v.v * 10 + v.who(); }

static void pointers()
{
    printf("-- pointers\n");
    CV *pv = global_pcd;
    CC *pc = global_pcd;
    NB *pb = &global_nd;
    ND *pd = &global_nd;
    printf("virtual %d %d %d %d %d\n", pv == &global_cd, &global_cd == pv, pv == global_pcd, pc == global_pcd,
           pv != (CV *)&global_cc);
    printf("plain %d %d %d %d\n", pb == &global_nd, pb == pd, pd == pb, pb != pd);
    CD *none = 0;
    CV *vnone = 0;
    printf("null %d %d\n", vnone == none, pv == none);
    printf("static %d %d %d %d %d %d\n", global_bases[0]->v, global_bases[1]->v, global_bases[2]->v,
           global_nbs[0] == pb, global_holder.c->c, global_same);
    global_nd.b = 31;
    CF f;
    f.CE::v = 32;
    Members m(global_pcd, (CE &)f, global_nd);
    printf("members %d %d %d %d %d\n", m.pv->v, m.rv.v, m.pb->b, m.rb.b, m.b.b);
    global_e.v = 4;
    global_e.c = 6;
    printf("defaults %d %d %d %d\n", plain_default(), virtual_default(), virtual_base_default(),
           virtual_default(global_e));
}

/* ---- virtual calls during construction and destruction */
struct LV {
    int v;
    LV() : v(1) { show("LV()"); }
    virtual const char *name() { return "LV"; }
    virtual int val() { return v; }
    void show(const char *at) { printf("%s: %s %d\n", at, name(), val()); }
    virtual ~LV() { show("~LV"); }
};
struct LB : virtual LV {
    int b;
    LB() : b(2) { show("LB()"); LV *p = this; printf("  via LV* %s\n", p->name()); }
    const char *name() { return "LB"; }
    int val() { return v * 100 + b; }
    ~LB() { show("~LB"); }
};
struct LC : virtual LV {
    int c;
    LC() : c(3) { show("LC()"); }
    const char *name() { return "LC"; }
    ~LC() { show("~LC"); }
};
struct LD : LB, LC {
    int d;
    LD() : d(4) { show("LD()"); printf("  cross %d\n", dynamic_cast<LC *>((LV *)this) != 0); }
    const char *name() { return "LD"; }
    int val() { return d; }
    ~LD() { show("~LD"); }
};
/* shares LB's virtual-base table pointer */
struct LB2 : LB {
    int b2;
    LB2() : b2(5) { show("LB2()"); LB *p = this; printf("  via LB* %s %d\n", p->name(), p->val()); }
    const char *name() { return "LB2"; }
    ~LB2() { show("~LB2"); }
};
struct LE : LB2, LC {
    int e;
    LE() : e(6) { show("LE()"); }
    const char *name() { return "LE"; }
    ~LE() { show("~LE"); }
};
/* a virtual base with a virtual base of its own */
struct LW : virtual LV {
    int w;
    LW() : w(7) { show("LW()"); }
    const char *name() { return "LW"; }
    int val() { return w; }
    ~LW() { show("~LW"); }
};
struct LX : virtual LW, LB {
    int x;
    LX() : x(8) { show("LX()"); }
    const char *name() { return "LX"; }
    int val() { return x; }
    ~LX() { show("~LX"); }
};
/* an intermediate class introducing a virtual function of its own */
struct LF : virtual LV {
    int f;
    LF() : f(9) { show("LF()"); printf("  own %d\n", extra()); }
    virtual int extra() { return 90; }
    ~LF() { printf("~LF own %d\n", extra()); }
};
struct LG : LF {
    int g;
    LG() : g(10) { printf("LG() own %d\n", extra()); }
    int extra() { return 100; }
    ~LG() { printf("~LG own %d\n", extra()); }
};
struct LH : LG, LC {
    int h;
    LH() : h(11) { printf("LH() own %d %s\n", extra(), name()); }
    int extra() { return 110; }
    ~LH() { printf("~LH own %d\n", extra()); }
};
/* an intermediate class with several table pointers, at a nonzero offset */
struct LA {
    int a;
    LA() : a(2) {}
    virtual const char *an() { return "LA"; }
    virtual ~LA() {}
};
struct LY {
    int y;
    LY() : y(3) {}
    virtual const char *yn() { return "LY"; }
    virtual ~LY() {}
};
struct LM : LA, virtual LV {
    int m;
    LM() : m(4) { report("LM()"); }
    const char *an() { return "LM.an"; }
    const char *name() { return "LM"; }
    virtual const char *mn() { return "LM"; }
    void report(const char *at)
    {
        LA *pa = this;
        LV *pv = this;
        printf("%s %s %s %s %s %d\n", at, an(), name(), mn(), pa->an(), pv->v + m);
    }
    ~LM() { report("~LM"); }
};
struct LN : virtual LV, LA {
    int n;
    LN() : n(5) { printf("LN() %s %s\n", name(), an()); }
    const char *name() { return "LN"; }
    ~LN() { printf("~LN %s\n", name()); }
};
struct LZ : LY, LM, LN {
    int z;
    LZ() : z(6) { report("LZ()"); }
    const char *an() { return "LZ.an"; }
    const char *name() { return "LZ"; }
    const char *mn() { return "LZ"; }
    const char *yn() { return "LZ.yn"; }
    ~LZ() { report("~LZ"); }
};
struct LHolder {
    int h;
    LD d;
};
LD global_ld;

static void calls_in_construction()
{
    printf("-- construction\n");
    { printf("LD\n"); LD d; }
    { printf("LB\n"); LB b; }
    { printf("LE\n"); LE e; }
    { printf("LX\n"); LX x; }
    { printf("LH\n"); LH h; }
    { printf("LZ\n"); LZ z; LY *py = &z; printf("%s\n", py->yn()); }
    { printf("heap LZ\n"); LY *p = new LZ; delete p; }
    { printf("heap\n"); LV *p = new LE; printf("%s %d\n", p->name(), p->val()); delete p; }
    { printf("array\n"); LD a[2]; printf("%s %d\n", a[1].name(), a[1].val()); }
    { printf("member\n"); LHolder m; printf("%s\n", m.d.name()); }
    printf("global %s %d\n", global_ld.name(), global_ld.val());
}

// Copies and conversions through virtual bases in static initialisers.
struct fs_v { int v; fs_v() : v(1) {} virtual int f() { return v; } };
struct fs_a : virtual fs_v { int a; fs_a() : a(2) {} };
struct fs_b : virtual fs_v { int b; fs_b() : b(3) {} };
struct fs_d : fs_a, fs_b { int d; fs_d() : d(4) { v = 9; } };
static fs_d fs_obj;
static fs_v *fs_pv = &fs_obj;
static fs_v &fs_rv = fs_obj;
static fs_v fs_cv = fs_obj;
static fs_a fs_ca = fs_obj;
struct fs_holder { static fs_v *p; static fs_v val; };
fs_v *fs_holder::p = &fs_obj;
fs_v fs_holder::val = fs_obj;
static fs_v fs_arr[2] = { fs_obj, fs_obj };
static fs_v *fs_parr[2] = { &fs_obj, (fs_v *)&fs_obj };
static int (fs_v::*fs_pf)() = &fs_v::f;
static int fs_call = (fs_obj.*fs_pf)();

static void static_initialisers()
{
    static fs_v local = fs_obj;
    printf("static initialisers %d %d %d %d %d %d %d %d %d %d %d\n", fs_pv->v, fs_rv.v, fs_cv.v, fs_ca.v,
           fs_holder::p->v, fs_holder::val.v, fs_arr[1].v, fs_parr[1]->v, fs_call, local.v, fs_cv.f());
}

int main()
{
    static_initialisers();
    qualified_names();
    copies_and_assignments();
    copies_with_constructors();
    user_copies_with_virtual_bases();
    pointers();
    calls_in_construction();
    return 0;
}
