/*
 * Exercises pointers to members by reading, writing, calling, comparing and converting them, and
 * prints what each step yields. main runs one static function per topic, in a fixed order that
 * sets the order of the output lines. These functions build their own local objects and pass
 * member pointers through small helpers that take, return or store them. The namespace-scope
 * pointers and ov_g are only read, so no topic depends on another having run first. Nothing is
 * checked here: main returns 0 whatever is printed, so a wrong result shows only in the text.
 */
#define QVNOH
// Pointers to data members and to member functions: declarators (plain,
// grouped, typedefs, members, parameters, results, arrays), &C::m, .* and
// ->* on objects, references, pointers and objects converted to pointers,
// null member pointers and comparisons, alias declarations, decltype and
// auto of member pointers, overloads chosen by the target
// type, virtual functions, and the move between a base and a derived class
// (also through a virtual base); overloads whose results are member
// pointers, and conversion functions to them. The sizes, which differ from the
// reference compiler's, are checked by the layout probe.
extern "C" int printf(const char *, ...);

struct P { int u, v; };
struct S {
    int a;
    int x;
    double d;
    P p;
    int arr[3];
    const int c;
    // Sets c alone; the other members stay indeterminate, so callers assign the ones they read.
    S() : c(9) {}
    int f(int k) { return x + k; }
    int f(double v) { return (int)(v * 2); }
    int g(int k) { return x * k; }
    int h() const { return a; }
};
typedef int S::*PM;
typedef int (S::*PF)(int);
struct Holder { PM m; PF f; };

int S::*g_pm = &S::x;
// Static initialisation without an initialiser must yield a null member pointer, which is not the
// same as offset 0, the place of S::a. data_members checks this with g_null == 0.
int S::*g_null;
PM g_table[3] = { &S::a, 0, &S::x };

// Through `this` inside member functions.
struct Self {
    int a, b;
    int twice(int k) { return 2 * k + a; }
    int apply(int Self::*m) { return this->*m; }
    // The inner parentheses are required because a call binds tighter than ->* and .*. With a = 3,
    // twice and k = 10 it gives (2 * 10 + 3) + (2 * 1 + 3) = 28.
    int run(int (Self::*f)(int), int k) { return (this->*f)(k) + (*this.*f)(1); }
};

// Members that point into their own class, and a class holding one,
// copied and returned.
struct Own {
    int a, b;
    // Holds a position within the class, not an address. A copied Own therefore selects its own
    // member: after copied.b = 9, copied.pick() gives 9 while own.pick() still gives 2.
    int Own::*sel;
    int (Own::*op)();
    int ga() { return a; }
    int pick() { return this->*sel; }
    int call() { return (this->*op)(); }
};
struct Wrap { int Own::*m; };
static Wrap wrap(int i)
{
    Wrap w;
    w.m = i ? &Own::b : &Own::a;
    return w;
}

// A class object converted to a pointer for ->*.
struct Handle {
    S *p;
    // ->* does not chain as an overloaded -> would; the built-in operator applies once this
    // conversion has produced an S *. The S is not owned and must outlive its use through the
    // handle.
    operator S *() { return p; }
};

static int get(const S &s, PM m) { return s.*m; }
static PM first_member() { return &S::a; }
static int S::*member_at(int i) { return i ? &S::x : &S::a; }
static int S::*no_member() { return 0; }
struct Chooser {
    int which;
    PM get() const { return which ? &S::x : &S::a; }
    int S::*other();
};
// Picks the opposite member from get(): with which = 1, get() selects x and other() selects a.
int S::*Chooser::other() { return which ? &S::a : &S::x; }
static int call(S *p, PF f, int k) { return (p->*f)(k); }
// The return type PF selects f(int) from the two overloads of f, as the name alone is ambiguous.
static PF by_int() { return &S::f; }
static PF function_at(int i) { return i ? &S::g : by_int(); }
struct FunctionBox {
    PF held;
    PF get() const { return held; }
    PF other();
};
PF FunctionBox::other() { return &S::g; }
static int pick(int i, S &s)
{
    int S::*m = i ? &S::x : &S::a;
    return s.*m;
}

static void data_members()
{
    S s;
    s.a = 1; s.x = 2; s.d = 1.5; s.p.u = 3; s.p.v = 4;
    s.arr[0] = 5; s.arr[1] = 6; s.arr[2] = 7;
    S *ps = &s;
    const S &cs = s;
    int S::*pm = &S::x;
    printf("read %d %d %d\n", s.*pm, ps->*pm, cs.*pm);
    // Both writes land in s.x: 20, then 25. The later lines print that 25 until the handle stores
    // 31.
    ps->*pm = 20;
    s.*pm += 5;
    printf("store %d\n", s.x);
    double S::*pd = &S::d;
    s.*pd *= 3.0;
    printf("double %.2f\n", ps->*pd);
    P S::*pp = &S::p;
    P copy = s.*pp;
    printf("class %d %d %d\n", (s.*pp).u, (ps->*pp).v, copy.v);
    int (S::*pa)[3] = &S::arr;
    printf("array %d %d\n", (s.*pa)[2], (ps->*pa)[0]);
    // c is const, so the pointer's member type must be const int; a plain int S::* would not
    // accept &S::c.
    const int S::*pc = &S::c;
    printf("const %d\n", s.*pc);
    int S::**ppm = &pm;
    // Reads as s.*(*ppm): the tokens are .* and then a unary * that fetches pm from its address.
    printf("through a pointer %d\n", s.**ppm);
    PM table[2] = { &S::a, &S::x };
    Holder hd;
    hd.m = &S::a;
    printf("table %d %d %d %d\n", s.*table[0], s.*table[1], s.*hd.m, (int)(sizeof table / sizeof table[0]));
    printf("args %d %d %d %d\n", get(s, &S::a), get(s, table[1]), pick(0, s), pick(1, s));
    Chooser ch;
    ch.which = 1;
    PM got = member_at(1);
    printf("results %d %d %d %d %d %d %d %d\n", s.*first_member(), s.*member_at(1), get(s, member_at(0)),
           no_member() == 0, member_at(1) == &S::x, s.*ch.get(), s.*ch.other(), s.*got);
    printf("statics %d %d %d %d %d\n", s.*g_pm, g_null == 0, s.*g_table[0], g_table[1] == 0, s.*g_table[2]);
    Self self;
    self.a = 3; self.b = 4;
    Self many[2];
    many[0].b = 8; many[1].b = 9;
    Self *pm2 = many;
    int Self::*sb = &Self::b;
    Handle handle;
    handle.p = &s;
    // Writes through handle.p into s, so the next line prints 31 for both handle->*pm and s.x, and
    // 1 for S::a.
    handle->*pm = 31;
    printf("handle %d %d %d\n", handle->*pm, handle->*&S::a, s.x);
    Own own;
    own.a = 1; own.b = 2; own.sel = &Own::b; own.op = &Own::ga;
    Own copied = own;
    copied.b = 9;
    Wrap w = wrap(1);
    printf("own %d %d %d %d %d %d\n", own.pick(), own.call(), copied.pick(), copied.*copied.sel, own.*w.m,
           own.*wrap(0).m);
    printf("this %d %d %d %d %d\n", self.apply(&Self::a), self.apply(sb), self.run(&Self::twice, 10),
           (pm2 + 1)->*sb, many[0].*sb);
}

static void null_and_compare()
{
    S s;
    s.a = 1; s.x = 2;
    // Tests such as first != 0 and first ? 7 : 8 must treat this as non-null, printing 1 and 7.
    int S::*first = &S::a;      // offset 0: still no null member pointer
    int S::*none = nullptr;
    int S::*zero = 0;
    printf("first %d %d %d %d\n", first != 0, !first, first ? 7 : 8, first == nullptr);
    printf("null %d %d %d %d\n", none == 0, zero == nullptr, none == zero, !none);
    if (first && !none)
        printf("conditions\n");
    // S::* belongs to each declarator, not to the shared int, so it is repeated for m2.
    int S::*m1 = &S::x, S::*m2 = &S::a;
    printf("equal %d %d %d %d\n", m1 == m2, m1 != m2, m1 == &S::x, &S::a == m2);
    m2 = m1;
    printf("assigned %d %d\n", s.*m2, m1 == m2);
    // The order matters: none takes the position of S::a before first is cleared, so the line
    // prints 1 and 1.
    none = first;
    first = 0;
    printf("reset %d %d\n", s.*none, first == 0);
}

static void member_functions()
{
    S s;
    s.a = 3; s.x = 2;
    S *ps = &s;
    int (S::*pf)(int) = &S::f;
    printf("call %d %d\n", (s.*pf)(3), (ps->*pf)(4));
    pf = &S::g;
    printf("again %d\n", (ps->*pf)(5));
    PF byInt = &S::f;
    // The same &S::f as above, but the double parameter in the target type selects the other
    // overload: 1.5 * 2 gives 3.
    int (S::*byDouble)(double) = &S::f;
    printf("overloads %d %d\n", (s.*byInt)(1), (s.*byDouble)(1.5));
    int (S::*pc)() const = &S::h;
    const S &cs = s;
    printf("const %d\n", (cs.*pc)());
    printf("direct %d\n", (s.*&S::g)(7));
    Handle handle;
    handle.p = &s;
    printf("handle %d\n", (handle->*pf)(8));
    printf("args %d %d\n", call(&s, &S::f, 10), call(&s, &S::g, 10));
    Holder hd;
    hd.f = &S::g;
    PF fs[2] = { &S::g, 0 };
    printf("held %d %d\n", (s.*hd.f)(6), fs[1] == 0);
    PF none = 0;
    printf("compare %d %d %d %d\n", none == 0, pf != 0, pf == &S::g, pf == byInt);
    FunctionBox box;
    box.held = &S::g;
    PF got = function_at(0);
    printf("results %d %d %d %d %d %d\n", (s.*function_at(0))(1), (ps->*function_at(1))(2), (s.*got)(3),
           function_at(1) == &S::g, (s.*box.get())(4), (s.*box.other())(5));
}

namespace ns {
struct C {
    int c, d;
    int g() { return d; }
    struct In { int z; };
};
}

static void qualified_classes()
{
    ns::C o;
    o.c = 4; o.d = 5;
    int ns::C::*pc = &ns::C::d;
    int (ns::C::*pg)() = &ns::C::g;
    ns::C::In in;
    in.z = 7;
    int ns::C::In::*pz = &ns::C::In::z;
    printf("qualified %d %d %d\n", o.*pc, (o.*pg)(), in.*pz);
    S s;
    s.x = 3;
    int (S::*fs[2])(int) = { &S::f, &S::g };
    for (int i = 0; i < 2; i++) {
        // Both arms have the same member-function type. With x = 3, i = 0 prints f(10) = 13 and
        // f(1) = 4; i = 1 prints g(10) = 30 and g(2) = 6.
        int (S::*pf)(int) = i ? &S::g : fs[0];
        printf("chosen %d %d\n", (s.*pf)(10), (s.*fs[i])(i + 1));
    }
}

struct A { int a; int fa() { return a * 10; } };
struct B { int b; int b2; int fb() { return b * 100; } };
struct D : A, B { int d; };
struct V { int v; int w; };
struct VA : virtual V { int a; };
struct VB : virtual V { int b; };
struct VD : VA, VB { int d; };

// The parameter type makes a B member pointer convert at the call, so show(o, &B::b2) reaches b2
// inside D's B part and gives 3.
static int show(D &o, int D::*m) { return o.*m; }

// Virtual functions through member-function pointers reach the override,
// also one of a second base.
struct WB {
    int b;
    WB() : b(1) {}
    virtual int v(int k) { return b + k; }
    virtual int w() { return 100; }
    int nv() { return 7; }
    virtual ~WB() {}
};
struct WD : WB { int d; WD() : d(5) {} int v(int k) { return d * k; } };
struct WX { int x; WX() : x(3) {} virtual int xf() { return x; } };
// WX comes before WD, so the WB part is not the first base. A call through a WB member pointer has
// to find that part, then hand the override a this that points to the whole WM.
struct WM : WX, WD { int m; WM() : m(9) {} int v(int k) { return m + k; } int xf() { return 1000 + m; } };
struct WE : WD { int w() { return 200 + d; } };
typedef int (WB::*WF)(int);
WF g_virtual = &WB::v;
WF g_mixed[2] = { &WB::v, 0 };

static int call_virtual(WB &o, int (WB::*p)(int), int k) { return (o.*p)(k); }
static WF virtual_at() { return &WB::v; }

static void virtual_functions()
{
    WB b;
    WD d;
    WM m;
    WE e;
    int (WB::*pv)(int) = &WB::v;
    int (WB::*pw)() = &WB::w;
    // The dynamic type decides: WB gives 1 + 2 = 3, WD 5 * 2 = 10, WM 9 + 2 = 11. WE inherits WD's
    // v and gives 5 * 3 = 15.
    printf("virtual %d %d %d %d\n", (b.*pv)(2), (d.*pv)(2), (m.*pv)(2), call_virtual(e, pv, 3));
    // WM does not override w, so m prints WB's 100, while e prints 200 + 5 = 205.
    printf("override %d %d %d\n", (b.*pw)(), (e.*pw)(), (m.*pw)());
    WB *pb = &m;
    WX *px = &m;
    int (WX::*xf)() = &WX::xf;
    int (WM::*mv)(int) = &WM::v;
    printf("second base %d %d %d %d %d\n", (pb->*pv)(4), (pb->*&WB::v)(5), (px->*xf)(), (m.*xf)(), (m.*mv)(1));
    // nv is not virtual, so the same pointer type must also carry a direct function and give 7 for
    // a WD object.
    int (WB::*pn)() = &WB::nv;
    printf("plain %d %d\n", (d.*pn)(), (m.*virtual_at())(7));
    printf("statics %d %d %d\n", (e.*g_virtual)(6), g_mixed[0] == pv, g_mixed[1] == 0);
    printf("compare %d %d %d\n", pv == &WB::v, pv != 0, pv == (int (WB::*)(int))0);
}

static void bases()
{
    D o;
    o.a = 1; o.b = 2; o.b2 = 3; o.d = 4;
    D *po = &o;
    int B::*pb = &B::b2;
    // The conversion adds the offset of B within D, so pd and pb both read b2 = 3 from o.
    int D::*pd = pb;
    // b is inherited, so &D::b has type int B::* and is converted here too.
    int D::*viaD = &D::b;
    printf("base member %d %d %d %d\n", o.*pb, o.*pd, o.*viaD, po->*pb);
    pd = &B::b;
    printf("assigned %d %d %d\n", o.*pd, show(o, &B::b2), show(o, &D::d));
    // Going from derived to base needs the cast, which takes the offset of B away again. It is
    // valid because the member lies in B, and the result equals &B::b.
    int B::*back = static_cast<int B::*>(viaD);
    printf("back %d %d\n", o.*back, back == &B::b);
    int B::*none = 0;
    // A null pointer must convert to null; adding B's offset to it would make it look like a real
    // member.
    int D::*stillNone = none;
    printf("null stays %d\n", stillNone == 0);
    int (B::*fb)() = &B::fb;
    printf("base function %d %d %d\n", (o.*fb)(), (po->*fb)(), (o.*&D::fb)());
    int (D::*fd)() = &A::fa;    // A lies at offset 0 in D
    printf("first base function %d\n", (o.*fd)());
    VD vd;
    vd.v = 11; vd.w = 12; vd.a = 13; vd.b = 14; vd.d = 15;
    // Stays an int V::*, since a member pointer of a virtual base cannot convert to one of VD. The
    // object is converted to its V part instead, giving 12 in all three reads.
    int V::*pw = &V::w;
    VB &rb = vd;
    VD *pvd = &vd;
    printf("virtual base %d %d %d\n", vd.*pw, rb.*pw, pvd->*pw);
}

struct ov_m { int a, b; int g() { return a * 10; } };
int ov_m::*ov_top(int k) { return k ? &ov_m::b : &ov_m::a; }
int ov_top() { return 4; }
// A char argument matches this exactly, ahead of the promotion to int, so ov_top('c') selects a
// (5) where ov_top(1) selects b (7).
int ov_m::*ov_top(char) { return &ov_m::a; }
int (ov_m::*ov_fn(int))() { return &ov_m::g; }
int ov_fn() { return 1; }
int (ov_m::*ov_fn(char))() { return &ov_m::g; }
struct ov_s {
    int k;
    int mp(int x) const { return x; }
    int ov_m::*mp() const { return k ? &ov_m::b : &ov_m::a; }
    operator double() const { return 2.5; }
    // Chosen over operator double by the type being initialised: an int ov_m::* takes this one, a
    // double the other.
    operator int ov_m::*() const;
};
ov_s::operator int ov_m::*() const { return k ? &ov_m::b : &ov_m::a; }

/* results that are pointers to functions or to member functions, defined
 * outside the class (a qualified name inside the declarator's group) */
static int ov_twice(int v) { return 2 * v; }
struct ov_q {
    int (*pick(int))(int);
    static int (*spick(int))(int);
    int (ov_m::*fn(int))();
};
int (*ov_q::pick(int))(int) { return ov_twice; }
int (*ov_q::spick(int))(int) { return ov_twice; }
int (ov_m::*ov_q::fn(int))() { return &ov_m::g; }

int ov_g = 9;
struct ov_two {
    operator int ov_m::*() const { return &ov_m::b; }
    operator int *() const { return &ov_g; }
};

static void overloaded_results()
{
    ov_m m = { 5, 7 };
    ov_s s = { 1 };
    // k is 1, so the conversion yields &ov_m::b and m.*pm reads 7.
    int ov_m::*pm = s;
    int ov_m::*pq = s.mp();
    double d = s;
    printf("overloaded results %d %d %d %d %d %d %d %d %g\n", m.*ov_top(1), ov_top(), m.*ov_top('c'),
           (m.*ov_fn(1))(), (m.*ov_fn('x'))(), m.*pm, m.*pq, s.mp(3), d);
    /* direct initialisation */
    int ov_m::*pd(s);
    int ov_m::*pe(&ov_m::a);
    int (ov_m::*pf)()(&ov_m::g);
    int ov_m::*pg(ov_top(0)), ov_m::*ph(s.mp());
    // Static storage applies to the pointer only; it is used with the local m like the others and
    // reads 7.
    static int ov_m::*ps(&ov_m::b);
    printf("direct %d %d %d %d %d %d\n", m.*pd, m.*pe, (m.*pf)(), m.*pg, m.*ph, m.*ps);
    int ov_m::*pa = &ov_m::a;
    printf("assigned %d", m.*pa);
    pa = s;
    printf(" %d\n", m.*pa);
    ov_q oq;
    printf("defined outside %d %d %d\n", oq.pick(1)(3), ov_q::spick(0)(4), (m.*oq.fn(2))());
    ov_two two;
    // The target type alone picks the conversion: pt reads m.b = 7, ip reads ov_g = 9.
    int ov_m::*pt = two;
    int *ip = two;
    printf("two conversions %d %d\n", m.*pt, *ip);
}

/* Alias declarations, decltype and auto keep the member class. */
using al_pm = int S::*;
using al_pa = int (S::*)[3];
using al_pf = int (S::*)(int);

static void aliases_and_auto()
{
    S s;
    s.a = 1; s.x = 2; s.arr[0] = 3; s.arr[1] = 4; s.arr[2] = 5;
    al_pm m = &S::x;
    al_pa pa = &S::arr;
    al_pf pf = &S::g;
    decltype(m) dm = &S::a;
    auto am = &S::x;
    auto aa = pa;
    // auto works because h has a single overload; the const of h becomes part of the deduced type.
    auto af = &S::h;
    auto ag = pf;
    // The const applies to the pointer, not to the member it selects.
    const auto cm = m;
    printf("aliases %d %d %d %d %d %d %d %d %d\n", s.*m, (s.*pa)[1], (s.*pf)(3), s.*dm, s.*am, (s.*aa)[2],
           (s.*af)(), (s.*ag)(2), s.*cm);
}

int main()
{
    aliases_and_auto();
    overloaded_results();
    data_members();
    null_and_compare();
    member_functions();
    qualified_classes();
    bases();
    virtual_functions();
    return 0;
}
