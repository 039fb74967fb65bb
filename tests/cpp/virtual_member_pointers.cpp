#define QVNOH
#define QVNATIVE
// Pointers to virtual member functions whose table lies in a virtual base
// (one and two levels, a diamond), at an offset over 255 in the class, or
// at a slot over 254: calls through them on objects of classes that
// override, comparisons, null tests, arrays of them, passing them to
// functions, a static table of them, and __stdcall virtual functions
// (also through plain and small-slot member pointers). Such a pointer
// holds an x86 thunk, which a VM build refuses (C2999): no VM run.
extern "C" int printf(const char *, ...);
#ifndef __GNUC__
#define __stdcall stdcall
#endif

struct V {
    int v;
    V() : v(1) {}
    virtual int f(int k) { return v + k; }
    virtual int g(int k) { return v * k + 100; }
    virtual ~V() {}
};
struct A : virtual V {
    int a;
    A() : a(10) {}
    int f(int k) { return a + k + 1000; }
    virtual int own(int k) { return a - k; }
    int plain(int k) { return a * k; }
};
struct B : virtual V {
    int b;
    B() : b(20) {}
    int g(int k) { return b * k + 2000; }
};
struct D : A, B {
    int d;
    D() : d(30) {}
    int f(int k) { return d + a + b + v + k + 3000; }
    int g(int k) { return d * k + 3500; }
};
struct E : A {
    int e;
    E() : e(40) {}
    int g(int k) { return e + v + k + 4000; }
};
struct F : E {
    int x;
    F() : x(50) {}
    int f(int k) { return x + e + a + k + 5000; }
};
// Two levels of virtual bases: W's g lies in V, a virtual base of A.
struct W : virtual A {
    int w;
    W() : w(70) {}
    int g(int k) { return w + a + v + k + 7000; }
};
struct X : W, B {
    int g(int k) { return w * 2 + b + k + 8000; }
};

typedef int (A::*APF)(int);

static int through_a(A *p, APF m, int k) { return (p->*m)(k); }

static void virtual_bases()
{
    A a;
    D d;
    E e;
    F f;
    APF fa = &A::f;
    printf("A: %d D via A: %d\n", (a.*fa)(1), (d.*fa)(3));
    int (B::*gb)(int) = &B::g;
    B *pb = &d;
    B b;
    printf("via B: %d %d\n", (pb->*gb)(5), (b.*gb)(6));
    int (D::*fd)(int) = &D::f;
    int (D::*gd)(int) = &D::g;
    printf("D own: %d %d\n", (d.*fd)(7), (d.*gd)(8));
    int (E::*fe)(int) = &E::f;
    int (E::*ge)(int) = &E::g;
    printf("E: %d %d F: %d %d\n", (e.*fe)(9), (e.*ge)(10), (f.*fe)(11), (f.*ge)(12));
    int (F::*ff)(int) = &F::f;
    F *pf = &f;
    printf("F own: %d\n", (pf->*ff)(13));
    W w;
    X x;
    int (W::*gw)(int) = &W::g;
    W *px = &x;
    int (X::*gx)(int) = &X::g;
    printf("two levels: %d %d %d\n", (w.*gw)(14), (px->*gw)(15), (x.*gx)(16));
    printf("passed: %d %d %d\n", through_a(&a, &A::f, 14), through_a(&d, &A::f, 15),
           through_a(&f, &A::own, 16));
    APF list[5] = { &A::f, &A::own, 0, &A::f, &A::plain };
    A *objs[3] = { &a, &d, &f };
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 5; j++)
            if (list[j])
                printf("[%d][%d] %d\n", i, j, (objs[i]->*list[j])(i * 10 + j));
            else
                printf("[%d][%d] null\n", i, j);
    printf("cmp: %d %d %d %d %d %d\n", list[0] == list[3], list[0] == list[1], list[2] == 0,
           fa == &A::f, fa != &A::f, list[4] == &A::plain);
    APF n = 0;
    printf("null: %d %d %d\n", n == 0, !fa, fa ? 1 : 2);
    n = fa;
    printf("assigned: %d %d\n", n == fa, (f.*n)(17));
}

// A table pointer past 255 bytes: the second base's table lies behind a
// large first base.
struct Big {
    char pad[300];
    virtual int h() { return 1; }
};
struct Second {
    int s;
    Second() : s(7) {}
    virtual int p(int k) { return s + k; }
    virtual int q(int k) { return s * k; }
};
struct Far : Big, Second {
    int w;
    Far() : w(60) {}
    int p(int k) { return w + k + 600; }
};
struct Farther : Far {
    int q(int k) { return w * k + 700; }
};

static int call_far(Far &o, int (Far::*m)(int), int k) { return (o.*m)(k); }

static void far_tables()
{
    Far o;
    Farther r;
    int (Far::*mp)(int) = &Far::p;
    int (Farther::*mq)(int) = &Farther::q;
    printf("far: %d %d %d\n", (o.*mp)(1), (r.*mp)(3), (r.*mq)(4));
    Far *pr = &r;
    printf("far ptr: %d %d\n", (pr->*mp)(5), call_far(r, &Far::p, 6));
    printf("far cmp: %d %d\n", mp == &Far::p, mq != &Farther::q);
}

// More than 254 virtual functions in one table.
#define F1(n) virtual int m##n() { return n; }
#define O1(n) int m##n() { return 10000 + n; }
#define F10(n, M) M(n##0) M(n##1) M(n##2) M(n##3) M(n##4) M(n##5) M(n##6) M(n##7) M(n##8) M(n##9)
#define F100(n, M) F10(n##0, M) F10(n##1, M) F10(n##2, M) F10(n##3, M) F10(n##4, M) \
    F10(n##5, M) F10(n##6, M) F10(n##7, M) F10(n##8, M) F10(n##9, M)
struct Many {
    F100(1, F1)
    F100(2, F1)
    F100(3, F1)
};
struct ManyOver : Many {
    O1(100) O1(250) O1(354) O1(355) O1(356) O1(398) O1(399)
};
typedef int (Many::*MPF)();

static void many_slots()
{
    Many m;
    ManyOver o;
    MPF picks[] = { &Many::m100, &Many::m250, &Many::m354, &Many::m355, &Many::m356,
                    &Many::m398, &Many::m300, &Many::m399 };
    int n = sizeof picks / sizeof picks[0];
    for (int i = 0; i < n; i++)
        printf("many %d: %d %d\n", i, (m.*picks[i])(), (o.*picks[i])());
    Many *po = &o;
    MPF late = &Many::m399;
    printf("many cmp: %d %d %d\n", late == picks[7], picks[5] == picks[6], (po->*late)());
}

// __stdcall virtual functions: `this` is the first stack argument.
struct SV {
    int v;
    SV() : v(3) {}
    virtual int __stdcall s(int k) { return v + k; }
    int __stdcall t(int k) { return v * k; }
};
struct SA : virtual SV {
    int a;
    SA() : a(4) {}
    int __stdcall s(int k) { return a * 100 + v + k; }
};
struct SB : SA {};
struct SBig {
    char pad[280];
    virtual int __stdcall t(int k) { return k; }
};
struct SFar : SBig, SV {
    int __stdcall s(int k) { return pad[0] + v + k + 900; }
};

static void stdcall_members()
{
    SA a;
    SB b;
    SFar f;
    f.pad[0] = 5;
    int (__stdcall SA::*ms)(int) = &SA::s;
    int (__stdcall SV::*ps)(int) = &SV::s;
    int (__stdcall SV::*pt)(int) = &SV::t;
    printf("stdcall: %d %d %d %d\n", (a.*ms)(1), (b.*ms)(2), (f.*ps)(3), (f.*pt)(4));
    int (__stdcall SFar::*fs)(int) = &SFar::s;
    int (__stdcall SB::*bs)(int) = &SB::s;
    printf("stdcall far: %d %d %d\n", (f.*fs)(4), (b.*bs)(5), fs == &SFar::s);
}

APF g_table[] = { &A::f, &A::own };
int (Farther::*g_far)(int) = &Farther::q;
MPF g_many = &Many::m399;

// A class's tables first written while an array of unknown bound is
// filled: they go behind the array.
struct Counted {
    int x;
    Counted(int v) : x(v) {}
    virtual int get() { return x; }
};
Counted g_counted[] = { Counted(1), Counted(2), Counted(3) };

static void static_tables()
{
    D d;
    Farther r;
    ManyOver o;
    printf("static: %d %d %d %d\n", (d.*g_table[0])(1), (d.*g_table[1])(2), (r.*g_far)(3), (o.*g_many)());
    printf("static cmp: %d %d\n", g_table[0] == &A::f, g_many == &Many::m399);
    printf("counted: %d %d %d\n", g_counted[0].get(), g_counted[1].get(), g_counted[2].get());
}

int main()
{
    virtual_bases();
    far_tables();
    many_slots();
    stdcall_members();
    static_tables();
    return 0;
}
