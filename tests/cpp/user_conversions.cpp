/*
 * Runs conversions between classes and other types and prints each result, so a wrongly chosen
 * constructor or operator shows as a different number. Most operators apply their own factor or
 * offset to the stored value, which makes the function that ran recognisable. Some classes also
 * print when they are made, copied or destroyed, so the order of the output shows how long
 * temporaries live. Namespace-scope variables are converted before main starts, and main then
 * works through the groups in sequence, with some later steps using values left by earlier ones.
 */
#define QVNOH
// User-defined conversions: converting constructors at initialisations,
// arguments, assignments and the conditional operator; conversion functions
// chosen by their result type, found in bases, returning references, and
// used in conditions and logical operators, and ones whose result type is
// a qualified name (a nested class, a namespace's type, a name of the
// global scope), defined outside their class; result types that are a
// template-id, a pointer to member, an elaborated name or a decltype. Conversion functions that
// yield a class reach that class's operator functions, parameters (by
// value and by reference), initialisations and returns, against the
// built-in operator when the class also converts to int.
extern "C" int printf(const char *, ...);

struct nest_outer { struct inner { int q; }; };
namespace conv_ns { struct item { int w; }; typedef int count_t; }
// The factors 1, 2 and 3 identify the operator used: with v at 4 the results are 4, 8 and 12.
struct qual_conv {
    int v;
    operator nest_outer::inner() const { nest_outer::inner r; r.q = v; return r; }
    operator conv_ns::item() const { conv_ns::item r; r.w = v * 2; return r; }
    operator conv_ns::count_t() const { return v * 3; }
};
// A result type with qualifiers: the const of a const pointer's target.
struct label {
    const char *text;
    operator const char *() const { return text; }
    // A const char * doesn't convert to this pointer type, so each initialisation of a pointer
    // from a label has one operator that fits.
    operator const volatile int *() const { return 0; }
};
// Conversion functions defined outside their class, told apart by their
// result types, also of a class in a namespace.
struct out_def {
    int v;
    operator int() const;
    operator double() const;
    operator const char *() const;
};
out_def::operator int() const { return v * 2; }
out_def::operator double() const { return v + 0.25; }
out_def::operator const char *() const { return "text"; }
namespace conv_out {
    struct inner { int w; };
    // The pointer conversion isn't const and returns the address of z inside the object, so the
    // result is valid only while that holder lives.
    struct holder { int h; int z; operator inner() const; operator int *(); };
    holder::operator inner() const { inner r; r.w = h + 1; return r; }
}
conv_out::holder::operator int *() { return &z; }
struct global_pt { int x; };
typedef double global_real;
// The same named from the global scope.
struct rooted_conv {
    int v;
    operator ::global_pt() const { global_pt r; r.x = v + 1; return r; }
    operator ::conv_ns::item() const { conv_ns::item r; r.w = v * 5; return r; }
    // The target is one static object shared by all rooted_conv values, so each conversion
    // overwrites what earlier returned pointers see.
    operator ::nest_outer::inner *() { static nest_outer::inner in; in.q = v * 7; return &in; }
    operator ::global_real() const { return v + 0.5; }
};

struct num {
    int v;
    num(int x) { v = x; }
};
static int by_value(num n) { return n.v * 2; }
static int by_ref(const num &n) { return n.v + 1; }

// explicit constructors take no part in implicit conversions.
struct pick {
    int how;
    explicit pick(int) { how = 1; }
    pick(double) { how = 2; }
};

// An implicit conversion may use only one user-defined step, so a num converts to meters but a
// plain int doesn't.
struct meters {
    int m;
    meters(const num &n) { m = n.v * 100; }
};

struct both {
    int i;
    operator int() const { return i; }
    operator double() const { return i + 0.5; }
};

// Returning a reference lets the caller write to x: storing 40 through the bound reference changes
// the cell, and the next conversion reads 40.
struct cell {
    int x;
    operator int &() { return x; }
};

struct base_conv {
    int b;
    operator int() const { return b * 3; }
};
// Declares no conversion of its own, so the inherited one runs on the base part: b = 7 gives 21.
struct derived_conv : base_conv {
    int d;
};

struct truth {
    int on;
    operator bool() const { return on != 0; }
};

struct count {
    int n;
    operator int() const { return n; }
};

// Prints on construction, copy and destruction. Assignment isn't declared, so the implicit one
// copies v without printing.
struct loud {
    int v;
    loud(int x) { v = x; printf("make %d\n", v); }
    loud(const loud &o) { v = o.v; printf("copy %d\n", v); }
    ~loud() { printf("drop %d\n", v); }
};
static int peek(const loud &n) { return n.v; }
static int take(loud n) { return n.v * 2; }

struct sel {
    int k;
    operator int() const { return k; }
};

// A truth test takes operator bool over operator int, either order.
struct dual {
    int i;
    operator int() const { return i; }
    operator bool() const { return false; }
};
struct dual2 {
    int i;
    operator bool() const { return false; }
    operator int() const { return i; }
};

// Casts: conversion functions chosen by the cast's type (explicit ones
// too), the result converted on; explicit constructors for a cast to a class.
struct two_way {
    int v;
    operator int() const { return v * 2; }
    operator double() const { return v + 0.25; }
};
struct only_explicit {
    int v;
    explicit operator int() const { return v * 3; }
};
struct only_double {
    int v;
    operator double() const { return v + 0.75; }
};
struct boxed {
    int v;
    explicit boxed(int x) { v = x; }
};

// Operator functions whose parameters take a converted operand.
struct assigned {
    int v;
    assigned(int x) { v = x; }
    assigned &operator=(const assigned &o) { v = o.v + 100; return *this; }
};
// Here operator= takes an int directly, so no temporary is needed and assigning 2 stores 1002.
struct set_int {
    int v;
    set_int(int x) { v = x; }
    set_int &operator=(int x) { v = x + 1000; return *this; }
};
struct plain {
    int v;
    plain(int x) { v = x; }
};
// As a free function it can convert either operand, so both pl + 4 and 5 + pl work, giving 7 and
// 8.
static plain operator+(const plain &a, const plain &b) { return plain(a.v + b.v); }
static int operator-(plain a, plain b) { return a.v - b.v; }

// Returns and element initialisers through user conversions.
struct twice {
    int v;
    operator int() const { return v * 2; }
};
struct pair_of { int a; double b; };
static int ret_int(twice x) { return x; }
static double ret_double(const twice &x) { return x; }
static num ret_num(int k) { return k; }

// The same at file scope.
twice file_twice = { 21 };
int file_ref = by_ref(8);
int file_val = by_value(9);
int file_conv = file_twice;
num file_num = 5;
int file_sum = file_twice + 1;
bool file_logic = file_twice && 1;

struct tracked {
    int v;
    tracked(int x) { v = x; printf("make %d\n", v); }
    ~tracked() { printf("drop %d\n", v); }
};
static int peek_tracked(const tracked &t) { return t.v; }

static int calls;
// Counts its calls, so the total shows whether && and || skipped their right operand.
static truth noisy(int v) { calls++; truth t = { v }; return t; }

struct money {
    int c;
    money(int x) { c = x; }
    money scaled(int k) const { return money(c * k); }
    // A member operator doesn't convert its left operand, so only the right side may be a wallet:
    // 7 * 20 gives 140.
    money operator*(const money &o) const { return money(c * o.c); }
};
static money operator+(money a, money b) { return money(a.c + b.c); }
static int operator-(const money &a, const money &b) { return a.c - b.c; }
static bool operator==(const money &a, const money &b) { return a.c == b.c; }
static bool operator<(money a, const money &b) { return a.c < b.c; }
struct wallet {
    int cents;
    operator money() const { return money(cents * 10); }
};
// Converts to a reference to its own held member, so raise(pu) changes the purse itself, from 4 to
// 9.
struct purse {
    money held;
    purse(int x) : held(x) {}
    operator money &() { return held; }
};
// The added 1000 would reveal a conversion to money. ti + 1 needs only one user conversion with
// the built-in operator but two with the money one, so the result is 7.
struct till {
    int v;
    operator money() const { return money(v + 1000); }
    operator int() const { return v; }
};
static int pay(money m) { return m.c; }
static int peek_money(const money &m) { return m.c + 1; }
static void raise(money &m) { m.c += 5; }

struct receipt {
    int v;
    receipt(int x) { v = x; }
    ~receipt() { printf("drop receipt %d\n", v); }
};
static int operator+(const receipt &a, const receipt &b) { return a.v + b.v; }
struct order {
    int n;
    operator receipt() const { return receipt(n * 3); }
};
// The return statement converts the order to a receipt, so n = 5 comes back as 15.
static receipt issue(const order &o) { return o; }
static money cash(const wallet &w) { return w; }

struct pick_m { int a, b; };
template<class T> struct conv_box { T v; };
typedef int pick_m::*pick_pm;
template<class T> struct wrap_conv {
    T k;
    operator conv_box<T>() const { conv_box<T> b; b.v = k * 2; return b; }
};
struct result_forms {
    int k;
    // Picks the member at run time: a nonzero k selects b and zero selects a, which the caller
    // checks by setting k to 0 and converting again.
    operator int pick_m::*() const { return k ? &pick_m::b : &pick_m::a; }
    operator conv_box<int>() const { conv_box<int> b; b.v = k + 100; return b; }
    // The static object keeps the returned pointer valid after the call.
    operator struct pick_m *() const { static pick_m m = { 11, 12 }; return &m; }
    operator decltype(1.5)() const { return k * 1.5; }
};
struct typedef_pm {
    operator pick_pm() const { return &pick_m::a; }
};

static void conversion_result_forms()
{
    result_forms s = { 1 };
    wrap_conv<short> w = { 9 };
    pick_m m = { 5, 7 };
    conv_box<int> b = s;
    conv_box<short> c = w;
    int pick_m::*pm = s;
    int pick_m::*pa = typedef_pm();
    pick_m *mp = s;
    double d = s;
    printf("result forms %d %d %d %d %d %g\n", b.v, c.v, m.*pm, m.*pa, mp->b, d);
    s.k = 0;
    int pick_m::*pz = s;
    printf("member pointer %d\n", m.*pz);
}

/* Conversion functions called by name: x.operator T(), p->operator T(). */
struct ec_m { int x, y; };
struct ec_box { int b; };
int ec_g = 5;
typedef int *ec_ip;
struct ec_s {
    int ec_m::*p;
    operator int ec_m::*() const { return p; }
    operator int *() { return &ec_g; }
    operator char() const { return 'c'; }
    explicit operator double() const { return 1.5; }
    operator ec_box() const { ec_box b = { 8 }; return b; }
};
// Adds nothing, so calls through an ec_d must find the named conversions in its base.
struct ec_d : ec_s {};

static void explicit_conversion_calls()
{
    ec_m m = { 1, 2 };
    ec_d s;
    // Must come before the pointer to member conversion, since s starts with p unset.
    s.p = &ec_m::y;
    ec_s *ps = &s;
    int *ip = s.operator int *();
    int ec_m::*pn = s.operator int ec_m::*();
    // Calling by name also reaches the explicit operator double. The leading * applies to the
    // pointer the conversion returns, and ec_ip is int *, so that call runs operator int * and
    // reads 5.
    printf("named conversions %d %d %c %g %d %d %d %g\n", *ip, m.*pn, s.operator char(),
           ps->operator double(), s.operator ec_box().b, *ps->operator ec_ip(),
           m.*(ps->operator int ec_m::*()), s.operator char() + ps->operator double());
}

int main()
{
    explicit_conversion_calls();
    conversion_result_forms();
    num a = 5;
    printf("init %d\n", a.v);
    printf("args %d %d %d\n", by_value(6), by_ref(8), by_ref(a));
    a = 9;
    printf("assign %d\n", a.v);
    a = a.v + 3;
    printf("assign expr %d\n", a.v);

    pick p = 3;
    pick q(3);
    printf("explicit %d %d\n", p.how, q.how);

    meters m = a;
    meters m2(a);
    printf("class from class %d %d\n", m.m, m2.m);

    int flag = 1;
    // The branches are a num and an int, so the int is converted to num whichever branch is
    // chosen: c gets 12 and d gets 4.
    num c = flag ? a : 4;
    num d = flag ? 4 : a;
    printf("cond %d %d\n", c.v, d.v);

    both b = { 2 };
    double dd = b;
    int ii = b;
    printf("pick result %.1f %d\n", dd, ii);

    cell ce = { 4 };
    int &ref = ce;
    ref = 40;
    int got = ce;
    printf("ref result %d %d\n", ce.x, got);

    derived_conv dc;
    dc.b = 7;
    dc.d = 0;
    int fromBase = dc;
    printf("base conv %d\n", fromBase);

    count x = { 3 }, y = { 4 };
    printf("two classes %d %d %d\n", x + y, x * y, (int)(x < y));

    truth yes = { 1 }, no = { 0 };
    printf("logic %d %d %d %d\n", (int)(yes && no), (int)(yes || no), (int)!yes, (int)!no);
    printf("logic mixed %d %d\n", (int)(yes && flag), (int)(flag && no));
    if (yes && !no)
        printf("if and\n");
    if (no || yes)
        printf("if or\n");
    printf("cond op %d %d\n", yes ? 10 : 20, no ? 10 : 20);
    int loops = 0;
    // The condition converts w afresh on each pass. Three passes here and two of ten in the for
    // loop below make 23.
    truth w = { 3 };
    while (w) {
        loops++;
        w.on--;
    }
    for (truth f = { 2 }; f; f.on--)
        loops += 10;
    printf("loops %d\n", loops);
    count z = { 0 };
    if (z)
        printf("z wrong\n");
    else
        printf("z zero\n");
    calls = 0;
    // The false left side stops &&, and the true one below stops ||, so two calls are counted in
    // total.
    int sc = (int)(noisy(0) && noisy(1));
    int sd = (int)(noisy(1) || noisy(0));
    printf("short circuit %d %d calls %d\n", sc, sd, calls);

    // Temporaries of converting constructors end with their statement.
    {
        loud n1 = 1;
        // A temporary is made from 2, copied by assignment and dropped before the next line
        // prints.
        n1 = 2;
        printf("after assign %d\n", n1.v);
        // The temporary bound to the reference lives to the end of the whole printf statement, so
        // "peek 3" appears before "drop 3".
        printf("peek %d\n", peek(3));
        int t = take(4);
        printf("take %d\n", t);
    }
    // `?:` with a class that has a destructor: the whole is a new object.
    for (int i = 0; i < 2; i++) {
        tracked c = i ? tracked(1) : 7;
        // On the first pass c is chosen, and the conditional yields a silent copy of it, so 7 is
        // dropped twice though made once. On the second, 8 is converted to a temporary.
        printf("cond tracked %d peek %d\n", c.v, peek_tracked(i ? 8 : c));
    }
    sel s = { 2 };
    // The class is converted to int to choose the case, here 2.
    switch (s) {
    case 1: printf("one\n"); break;
    case 2: printf("two\n"); break;
    default: printf("other\n"); break;
    }
    int n = 0;
    do {
        n++;
        s.k--;
    } while (s);
    printf("do %d\n", n);
    dual du = { 5 };
    dual2 du2 = { 5 };
    printf("dual %d %d %d %d\n", du ? 1 : 0, du2 ? 1 : 0, du + 1, du2 + 2);

    two_way tw = { 5 };
    only_explicit oe = { 7 };
    only_double od = { 3 };
    int c1 = (int)tw;
    double c2 = static_cast<double>(tw);
    int c3 = static_cast<int>(oe);
    int c4 = (int)oe;
    // The only conversion gives 3.75, which the cast then truncates to 3.
    int c5 = (int)od;
    long long c6 = static_cast<long long>(od);
    boxed bx = static_cast<boxed>(9);
    boxed by = boxed(4);
    assigned as = 1;
    as = 2;
    set_int si = 1;
    si = 2;
    plain pl = 3;
    plain p1 = pl + 4;
    plain p2 = 5 + pl;
    printf("operands %d %d %d %d %d %d\n", as.v, si.v, p1.v, p2.v, pl - 1, 10 - pl);
    twice w1 = { 3 }, w2 = { 4 };
    int elems[3] = { w1, w2, 7 };
    pair_of po = { w1, (double)w2 };
    printf("elements %d %d %d %d %.1f\n", elems[0], elems[1], elems[2], po.a, po.b);
    printf("returns %d %.1f %d\n", ret_int(w1), ret_double(w2), ret_num(9).v);
    printf("file scope %d %d %d %d %d %d\n", file_ref, file_val, file_conv, file_num.v, file_sum,
           (int)file_logic);
    printf("casts %d %.2f %d %d %d %d %d %d\n", c1, c2, c3, c4, c5, (int)c6, bx.v, by.v);
    qual_conv qc;
    qc.v = 4;
    nest_outer::inner qi = qc;
    conv_ns::item qt = qc;
    int qn = qc;
    printf("qualified results %d %d %d\n", qi.q, qt.w, qn);
    rooted_conv rc;
    rc.v = 2;
    global_pt gp = rc;
    conv_ns::item gi = rc;
    nest_outer::inner *gq = rc;
    double gr = rc;
    printf("global scope results %d %d %d %.1f\n", gp.x, gi.w, gq->q, gr);
    label lb = { "tag" };
    const char *lt = lb;
    const volatile int *lv = lb;
    printf("qualified result %s %d\n", lt, lv == 0);
    out_def od3 = { 3 };
    int oi = od3;
    double odd = od3;
    const char *os = od3;
    conv_out::holder ch = { 4, 9 };
    conv_out::inner ci = ch;
    int *cp = ch;
    printf("defined outside %d %.2f %s %d %d\n", oi, odd, os, ci.w, *cp);

    wallet wa = { 2 }, wb = { 3 };
    money mo(7);
    printf("class results %d %d %d %d\n", (wa + wb).c, (wa + mo).c, (mo + wa).c, wa - mo);
    printf("compare %d %d %d %d\n", (int)(wa == mo), (int)(wa == wa), (int)(wa < wb), (int)(mo < wa));
    printf("member %d %d\n", (mo * wa).c, (mo * wb).scaled(2).c);
    printf("params %d %d\n", pay(wa), peek_money(wb));
    purse pu(4);
    raise(pu);
    printf("by reference %d %d %d\n", pu.held.c, (pu + mo).c, peek_money(pu));
    till ti = { 6 };
    printf("built-in wins %d %d\n", ti + 1, 2 * ti);
    order od1 = { 2 };
    receipt r9(9);
    // The order converts to a temporary receipt of 6, added to 9 for 15. Its drop message comes
    // after this print and before the next one.
    printf("temporary %d\n", od1 + r9);
    printf("after temporary\n");
    {
        money m1 = wa;
        money m2(wb);
        order od2 = { 5 };
        receipt r1 = od2;
        receipt r2(od1);
        // The receipt from issue is dropped when this statement ends. r2 and then r1 follow at the
        // closing brace, in reverse order of creation.
        printf("initialised %d %d %d %d %d %d\n", m1.c, m2.c, r1.v, r2.v, cash(wa).c, issue(od2).v);
    }
    printf("after initialised\n");
    return 0;
}
