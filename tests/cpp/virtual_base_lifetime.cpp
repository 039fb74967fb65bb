#define QVNOH
// Construction and destruction with virtual bases: a diamond whose shared
// base is built once, before the other bases, by the complete object's
// initialiser (those of intermediate classes are ignored then) or its
// default constructor, and taken down once after them; intermediate classes
// built alone build the virtual base themselves. Generated constructors and
// destructors, a virtual base with a virtual base of its own, a class with
// the same class as a virtual and a non-virtual base, virtual functions and
// virtual destructors, objects on the heap, in arrays, as members and in
// static data, and members of the virtual base used in the bodies. Copies
// into a class with virtual bases from a derived object or from a part of
// one (initialisation, by-value argument, return, new) take the virtual
// base from where it lies in the source and keep the copy's own tables.
extern "C" int printf(const char *, ...);

struct V {
    int v;
    V() : v(1) { printf("V() %d\n", v); }
    V(int x) : v(x) { printf("V(%d)\n", x); }
    ~V() { printf("~V %d\n", v); }
};
struct L : virtual V {
    int l;
    L() : V(10), l(2) { printf("L() v=%d\n", v); }
    L(int x) : V(x + 100), l(x) { printf("L(%d) v=%d\n", x, v); }
    ~L() { printf("~L %d v=%d\n", l, v); }
};
struct R : virtual V {
    int r;
    R() : V(20), r(3) { printf("R() v=%d\n", v); }
    ~R() { printf("~R %d v=%d\n", r, v); }
};
struct D : L, R {
    int d;
    D() : d(4) { printf("D() v=%d\n", v); }
    D(int x) : L(x), V(x * 2), d(x) { printf("D(%d) v=%d\n", x, v); }
    ~D() { printf("~D %d\n", d); }
};
struct E : D {
    E() : V(77) { printf("E() v=%d\n", v); }
    ~E() { printf("~E\n"); }
};
struct G : L, R {}; // generated constructor and destructor

// a virtual base with a virtual base; a class reached both ways
struct W {
    int w;
    W() : w(5) { printf("W()\n"); }
    ~W() { printf("~W\n"); }
};
struct X : virtual W {
    X() { printf("X() w=%d\n", w); }
    ~X() { printf("~X\n"); }
};
struct Y : virtual X, virtual W {
    Y() { printf("Y() w=%d\n", w); }
    ~Y() { printf("~Y\n"); }
};
struct P {
    int p;
    P(int x) : p(x) { printf("P(%d)\n", x); }
    ~P() { printf("~P %d\n", p); }
};
struct Q1 : virtual P {
    Q1() : P(1) { printf("Q1()\n"); }
    int shared() { return p; }
    ~Q1() { printf("~Q1\n"); }
};
struct Q2 : P {
    Q2() : P(2) { printf("Q2()\n"); }
    int own() { return p; }
    ~Q2() { printf("~Q2\n"); }
};
struct Q : Q1, Q2 {
    Q() : P(3) { printf("Q() %d %d\n", shared(), own()); }
    ~Q() { printf("~Q\n"); }
};

// virtual functions and a virtual destructor
struct VF {
    int k;
    VF() : k(1) { printf("VF()\n"); }
    virtual int f() { return k; }
    virtual ~VF() { printf("~VF %d\n", k); }
};
struct VL : virtual VF {
    VL() { k += 10; printf("VL()\n"); }
    int f() { return k + 1000; }
    ~VL() { printf("~VL\n"); }
};
struct VR : virtual VF {
    VR() { k += 20; printf("VR()\n"); }
    ~VR() { printf("~VR\n"); }
};
struct VD : VL, VR {
    int m;
    VD() : m(9) { printf("VD() %d\n", f()); }
    ~VD() { printf("~VD\n"); }
};

struct Holder {
    D member;
    L alone;
    Holder() : member(6) { printf("Holder()\n"); }
    ~Holder() { printf("~Holder\n"); }
};

D global_d(8);

struct CV { int v; int w; };
struct CB : virtual CV { int b; };
struct CC : virtual CV {
    int c;
    virtual int f() const { return c + v; }
};
struct CD : CB, CC {
    int d;
    int f() const { return 1000 + d; }
};
struct CE : CD { int e; };
struct PB {
    int k;
    virtual int g() const { return k; }
};
struct PD : PB { int g() const { return 100 + k; } };

int take(CC c) { return c.f() * 10 + c.v; }
CC give(CD &d) { return d; }

void copies()
{
    CD d;
    d.v = 1; d.w = 2; d.b = 3; d.c = 4; d.d = 5;
    CC c = d;
    printf("%d %d %d %d\n", c.v, c.w, c.c, c.f());
    CC c2(d);
    printf("%d %d\n", c2.v, c2.f());
    printf("%d\n", take(d));
    CC c3 = give(d);
    printf("%d %d\n", c3.v, c3.f());
    CE e;
    e.v = 7; e.w = 8; e.b = 9; e.c = 10; e.d = 11; e.e = 12;
    CC &rc = e;
    CC c4 = rc;
    printf("%d %d %d\n", c4.v, c4.c, c4.f());
    CV v = e;
    printf("%d %d\n", v.v, v.w);
    CB b = e;
    printf("%d %d %d\n", b.v, b.w, b.b);
    CC *pc = new CC(e);
    printf("%d %d\n", pc->v, pc->f());
    delete pc;
    PD pd;
    pd.k = 3;
    PB &r = pd;
    PB pb = r;
    PB pb2(r);
    printf("%d %d\n", pb.g(), pb2.g());
}

int main()
{
    printf("-- diamond\n");
    {
        D d;
        printf("%d %d %d %d\n", d.v, d.l, d.r, d.d);
    }
    printf("-- initialiser of the complete object\n");
    {
        D d(5);
        L *pl = &d;
        R *pr = &d;
        printf("%d %d %d\n", pl->v, pr->v, d.V::v);
    }
    printf("-- three levels\n");
    {
        E e;
        printf("%d\n", e.v);
    }
    printf("-- intermediate alone\n");
    {
        L l(3);
        R r;
        printf("%d %d\n", l.v, r.v);
    }
    printf("-- generated\n");
    {
        G g;
        printf("%d\n", g.v);
    }
    printf("-- virtual base of a virtual base\n");
    {
        Y y;
        X x;
    }
    printf("-- virtual and non-virtual copies\n");
    {
        Q q;
    }
    printf("-- virtual functions\n");
    {
        VD vd;
        VF *pf = &vd;
        printf("%d %d\n", pf->f(), vd.k);
        VF *ph = new VD;
        printf("%d\n", ph->f());
        delete ph;
        VR *pr = new VD;
        delete pr;
    }
    printf("-- heap and arrays\n");
    {
        D *p = new D(7);
        delete p;
        D arr[2];
        int n = 2;
        D *pa = new D[n];
        delete[] pa;
    }
    printf("-- members\n");
    {
        Holder h;
        printf("%d %d\n", h.member.v, h.alone.v);
    }
    printf("-- static\n");
    {
        static E kept;
        printf("%d %d\n", global_d.v, kept.v);
    }
    printf("-- copies\n");
    copies();
    printf("-- end\n");
    return 0;
}
