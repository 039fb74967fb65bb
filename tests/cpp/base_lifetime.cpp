#define QVNOH
// Construction and destruction of objects with bases: bases before members
// in base order (base initialisers, default constructors, generated
// constructors and destructors of derived classes), destruction in reverse;
// virtual destructors through base pointers (delete frees the whole block,
// also through a base that is not the first, and one destructor serving the
// tables of two bases); delete[] of class arrays;
// member arrays of classes with virtual functions; virtual calls made
// while bases are constructed or destroyed reach the class being built;
// constructors and destructors of classes in namespaces; bases built in
// the order the base clause writes them, whatever their layout (a base
// with virtual functions is placed first), with their initialisers
// evaluated in that order, virtual bases first.
extern "C" int printf(const char *, ...);

struct Tr {
    int id;
    Tr(int n = 0) : id(n) { printf("Tr(%d)\n", id); }
    ~Tr() { printf("~Tr %d\n", id); }
};

struct Base {
    int b;
    Base() : b(1) { printf("Base()\n"); }
    Base(int x) : b(x) { printf("Base(%d)\n", x); }
    ~Base() { printf("~Base %d\n", b); }
};

struct Other {
    int o;
    Other() : o(5) { printf("Other()\n"); }
    ~Other() { printf("~Other %d\n", o); }
};

// written out of order: bases first in base order, then members
struct Der : Base, Other {
    Tr m;
    Der() : m(4), Other(), Base(3) { printf("Der() %d %d\n", b, o); }
    ~Der() { printf("~Der\n"); }
};

// no constructor or destructor of its own: both are generated
struct Gen : Base {
    Tr m;
    int plain;
};

struct Deep : Gen {
    Tr d;
    Deep() : d(9) { printf("Deep()\n"); }
};

// a base without constructors is left as it is
struct Pod {
    int v;
};
struct OnPod : Pod, Base {
    int extra;
    OnPod() : Base(7), extra{12} { v = 11; printf("OnPod %d %d %d\n", v, b, extra); }
};

struct Early {
    Early() { printf("Early\n"); }
    ~Early() { printf("~Early\n"); return; }
};
struct Late : Early {
    Tr t;
    Late() : t(2) {}
    ~Late()
    {
        Tr local(8);
        printf("~Late body\n");
    }
};

// --- virtual destructors
struct VBase {
    int tag;
    VBase() : tag(1) { printf("VBase() %d\n", who()); }
    virtual ~VBase() { printf("~VBase %d\n", who()); }
    virtual int who() { return 1; }
};
struct VDer : VBase {
    Tr t;
    VDer() : t(20) { printf("VDer() %d\n", who()); }
    ~VDer() { printf("~VDer %d\n", who()); }
    int who() { return 2; }
};
struct VGen : VDer {
    Tr g;
};
struct VLeaf : VGen {
    int who() { return 4; }
    ~VLeaf() { printf("~VLeaf %d\n", who()); }
};

// the base with the virtual destructor is the second base
struct Tag {
    int t1, t2, t3;
    virtual int kind() { return 7; }
    Tag() : t1(1), t2(2), t3(3) {}
};
struct Second : Tag, VBase {
    Tr s;
    Second() : s(30) { printf("Second()\n"); }
    ~Second() { printf("~Second\n"); }
};

// both bases have virtual destructors: one destructor serves both tables
struct Left {
    int l;
    Left() : l(1) {}
    virtual ~Left() { printf("~Left %d\n", l); }
    virtual int fl() { return l; }
};
struct Right {
    int r;
    Right() : r(2) {}
    virtual ~Right() { printf("~Right %d\n", r); }
    virtual int fr() { return r; }
};
struct Pair : Left, Right {
    int c;
    Pair() : c(3) {}
    ~Pair() { printf("~Pair %d\n", c); }
};
struct MorePair : Pair {
    int fr() { return 40; }
    ~MorePair() { printf("~MorePair\n"); }
};
// its generated destructor is reached only through the tables
struct BarePair : Left, Right {
    int p;
};

struct Shape {
    virtual int area() { return 0; }
    int w;
};
struct Sq : Shape {
    int area() { return w * w; }
};
struct Board {
    Sq cells[3];
    Shape plain[2];
    Board()
    {
        for (int i = 0; i < 3; i++)
            cells[i].w = i + 2;
        plain[0].w = plain[1].w = 1;
    }
};

struct Logged {
    int n;
    Logged() : n(0) { printf("Logged()\n"); }
    virtual ~Logged() { printf("~Logged %d\n", n); }
};

// member arrays of classes with virtual functions and constructors
struct Cell {
    int id;
    Cell() : id(0) { printf("Cell %d\n", kind()); }
    virtual int kind() { return 1; }
    virtual ~Cell() { printf("~Cell %d\n", kind()); }
};
struct Hot : Cell {
    Hot() { printf("Hot %d\n", kind()); }
    int kind() { return 2; }
    ~Hot() { printf("~Hot\n"); }
};
struct Grid {
    Hot h[2];
    Cell c[2];
    int n;
    Grid() : n(2) { printf("Grid\n"); }
};
struct GenGrid {
    Hot h[3];
};

// a delegating constructor builds the base once
struct DB {
    int v;
    DB(int x) : v(x) { printf("DB %d\n", x); }
    ~DB() { printf("~DB %d\n", v); }
};
struct Dele : DB {
    int w;
    Dele(int a, int b) : DB(a), w(b) { printf("Dele2\n"); }
    Dele() : Dele(7, 8) { printf("Dele0\n"); }
};

struct Abs {
    virtual int f() = 0;
    Abs() { printf("Abs\n"); }
    virtual ~Abs() { printf("~Abs\n"); }
};
struct Conc : Abs {
    int f() { return 5; }
};

// defined out of class; a `return` in a virtual destructor; objects with
// bases at file scope, as statics, temporaries and run-time sized arrays
struct OB {
    int b;
    OB();
    virtual ~OB();
    virtual int f() { return b; }
};
OB::OB() : b(1) { printf("OB() %d\n", f()); }
OB::~OB() { printf("~OB %d\n", f()); }
struct OD : OB {
    int d;
    OD(int x = 0) : d(x) { printf("OD %d\n", x); }
    ~OD();
    int f() { return d; }
};
OD::~OD()
{
    printf("~OD %d\n", d);
    if (d > 5)
        return;
    printf("small\n");
}
OD atFileScope(9);

// virtual calls while two bases are built and taken down
struct ML {
    int l;
    ML() : l(1) { printf("ML %d\n", g()); }
    virtual int g() { return 10; }
    virtual ~ML() { printf("~ML %d\n", g()); }
};
struct MR {
    int r;
    MR() : r(2) { printf("MR %d\n", f()); }
    virtual int f() { return 20; }
    virtual ~MR() { printf("~MR %d\n", f()); }
};
struct MP : ML, MR {
    int p;
    MP() : p(3) { printf("MP %d %d\n", f(), g()); }
    int f() { return 30 + p; }
    int g() { return 40 + p; }
    ~MP() { printf("~MP %d %d\n", f(), g()); }
};
struct MQ : MP {
    int f() { return 50; }
};

// bases named through their enclosing class, in the clause and the
// member-initializer list
struct Outer {
    struct In {
        int v;
        In(int x) : v(x) { printf("In %d\n", x); }
        ~In() { printf("~In %d\n", v); }
    };
};
typedef Outer::In InAlias;
struct FromNested : Outer::In {
    FromNested() : Outer::In(6) { printf("FromNested %d\n", v); }
};
struct FromAlias : Outer::In {
    FromAlias() : InAlias(7) { printf("FromAlias %d\n", v); }
};

static void total(Shape &s) { printf("area %d\n", s.area()); }

/* Classes of namespaces: constructors with initialiser lists, destructors,
 * bases named through the namespace. */
namespace geo {
struct Pt {
    int x;
    Pt(int a) : x(a) { printf("geo::Pt(%d)\n", x); }
    ~Pt() { printf("~geo::Pt %d\n", x); }
};
namespace deep {
struct Seg : Pt {
    Pt end;
    Seg(int a, int b) : Pt(a), end(b) { printf("Seg\n"); }
    ~Seg() { printf("~Seg\n"); }
};
}
}
struct Outside : geo::Pt {
    Outside() : geo::Pt(9) { printf("Outside\n"); }
};

/* Written order against layout order: WoP and WoQ have tables and are
 * placed before WoA and WoB. */
struct WoA { int a; WoA() : a(1) { printf("WoA\n"); } ~WoA() { printf("~WoA\n"); } };
struct WoP {
    virtual int f() { return 1; }
    WoP() { printf("WoP\n"); }
    virtual ~WoP() { printf("~WoP\n"); }
};
struct WoB { int b; WoB(int x) : b(x) { printf("WoB %d\n", x); } ~WoB() { printf("~WoB\n"); } };
struct WoQ { virtual void g() {} WoQ() { printf("WoQ\n"); } ~WoQ() { printf("~WoQ\n"); } };
static int wo_next()
{
    static int n = 10;
    printf("next %d\n", n);
    return n++;
}
struct WoD : WoA, WoP, WoB, WoQ {
    int m;
    WoD() : WoB(wo_next()), m(wo_next()) { printf("WoD %d\n", m); }
    ~WoD() { printf("~WoD\n"); }
};
struct WoC { WoC(int x) { printf("WoC %d\n", x); } ~WoC() { printf("~WoC\n"); } };
struct WoE : WoC, WoD { WoE() : WoC(7) { printf("WoE\n"); } ~WoE() { printf("~WoE\n"); } };
struct WoV { WoV() { printf("WoV\n"); } ~WoV() { printf("~WoV\n"); } };
struct WoW : WoA, virtual WoV, WoP { WoW() { printf("WoW\n"); } ~WoW() { printf("~WoW\n"); } };
struct WoX : WoB, WoW { WoX() : WoB(3) { printf("WoX\n"); } ~WoX() { printf("~WoX\n"); } };
struct WoG : WoA, WoP {};

int main()
{
    printf("-- Der\n");
    { Der d; printf("sizes %d\n", (int)sizeof d); }
    printf("-- new Der\n");
    { Der *p = new Der; delete p; }
    printf("-- Gen\n");
    { Gen g; g.plain = 0; printf("%d\n", g.b + g.m.id + g.plain); }
    printf("-- Deep\n");
    { Deep e; }
    printf("-- OnPod\n");
    { OnPod p; }
    printf("-- Late\n");
    { Late l; }
    printf("-- arrays\n");
    { Gen arr[2]; }
    {
        Der *a = new Der[2];
        delete[] a;
    }
    printf("-- virtual destructors\n");
    VBase *pb = new VDer;
    delete pb;
    pb = new VGen;
    delete pb;
    pb = new VLeaf;
    delete pb;
    VDer *pd = new VLeaf;
    delete pd;
    { VLeaf leaf; VBase &r = leaf; printf("ref %d\n", r.who()); }
    printf("-- second base\n");
    {
        Second *ps = new Second;
        VBase *pv = ps;
        printf("moved %d %d\n", (int)((char *)pv - (char *)ps) > 0, pv->who());
        delete pv;
    }
    printf("-- two bases with virtual destructors\n");
    {
        Left *pl = new Pair;
        delete pl;
        Right *pr = new Pair;
        delete pr;
        Pair *pp = new Pair;
        delete pp;
        pr = new MorePair;
        printf("fr %d\n", pr->fr());
        delete pr;
        pl = new MorePair;
        delete pl;
        pr = new BarePair;
        delete pr;
        Pair local;
        MorePair more;
        Right &ref = more;
        printf("ref %d %d\n", ref.fr(), ref.r);
    }
    printf("-- delete[]\n");
    {
        VDer *arr = new VDer[2];
        delete[] arr;
        Logged *ls = new Logged[3];
        ls[1].n = 1;
        ls[2].n = 2;
        delete[] ls;
        Logged *none = 0;
        delete none;
    }
    printf("-- member arrays with tables\n");
    {
        Board bd;
        for (int i = 0; i < 3; i++)
            total(bd.cells[i]);
        total(bd.plain[1]);
        static Board kept;
        total(kept.cells[2]);
    }
    {
        Grid g;
        for (int i = 0; i < 2; i++)
            printf("%d %d\n", g.h[i].kind(), g.c[i].kind());
        Cell &r = g.h[1];
        printf("%d\n", r.kind());
    }
    {
        GenGrid g2;
        Cell *p = &g2.h[2];
        printf("%d\n", p->kind());
    }
    printf("-- delegation and abstract bases\n");
    {
        Dele d;
        printf("%d %d\n", d.v, d.w);
        Abs *a = new Conc;
        printf("%d\n", a->f());
        delete a;
    }
    printf("-- out of class\n");
    {
        OB *p = new OD(3);
        delete p;
        p = new OD(8);
        delete p;
        printf("%d\n", OD(4).f());
        int n = 3;
        OD *arr = new OD[n];
        delete[] arr;
        static OD kept(6);
    }
    printf("-- virtual calls with two bases\n");
    {
        MP x;
        MR *pr = &x;
        printf("%d\n", pr->f());
        pr = new MQ;
        printf("%d\n", pr->f());
        delete pr;
    }
    printf("-- nested base names\n");
    {
        FromNested n;
        FromAlias a;
    }
    printf("-- classes of namespaces\n");
    {
        geo::deep::Seg sg(1, 2);
        Outside o;
        geo::Pt *pp = new geo::Pt(4);
        printf("%d %d %d %d\n", sg.x, sg.end.x, o.x, pp->x);
        delete pp;
    }
    printf("-- written order\n");
    { WoD d; printf("sizes %d\n", (int)sizeof d); }
    { WoE e; }
    { WoW w; }
    { WoX x; }
    { WoG g; }
    {
        WoP *p = new WoG;
        delete p;
    }
    return 0;
}
