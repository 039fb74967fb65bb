#define QVNOH
// Virtual bases: one shared subobject in a diamond, members reached
// through pointers and references to every class of the hierarchy (the
// virtual base lies elsewhere in each most-derived class), member functions
// of an intermediate class that use the virtual base's members, virtual
// functions of a virtual base called and overridden at several levels,
// qualified calls (also of an overrider in a second base), conversions to
// the virtual base (a null pointer stays null), a virtual base that has a
// virtual base itself, a virtual and a non-virtual base of the same class
// in one object, local arrays, objects in static data, on the heap and as
// members, pointers in static data initialised with base addresses, and
// table pointers put in front of bases with virtual bases.
extern "C" int printf(const char *, ...);

struct V {
    int v;
    virtual int f() const { return 1; }
    virtual int g() const { return v; }
};
struct B : virtual V {
    int b;
    int f() const { return 10 + b; }
    int sum() const { return b + v; }
    void set(int x) { v = x; b = x + 1; }
};
struct C : virtual V {
    int c;
    virtual int h() const { return c; }
    int vc() const { return v * 100 + c; }
};
struct D : B, C {
    int d;
    int g() const { return 100 + d + v; }
};
struct E : D {
    int e;
    int h() const { return 1000 + e; }
    int f() const { return 2000 + B::f(); }
};
struct F : C, B {        // the bases in the other order
    int x;
};

/* A virtual base written before a base with virtual bases: the class has
 * its own virtual-base table pointer beside the base's. */
struct PV { int pv; virtual int pf() const { return pv + 1; } };
struct H : virtual PV, B { int hh; };

/* Qualified calls of an overrider whose slot lies in a second base (its
 * `this` is that base's subobject) and in a virtual base. */
struct A1 { int a1; virtual int f1() const { return 1; } };
struct A2 { int a2; virtual int f2() const { return 2; } };
struct A3 : A1, A2 { int a3; int f2() const { return a3; } int both() const { return A3::f2() + f2(); } };

/* Classes that put a table pointer in front of a base with virtual bases. */
struct GV { int v; virtual int vf() const { return v; } };
struct GB : virtual GV { int b; virtual int bf() const { return b; } };
struct GX : GB { int x; virtual int nx() const { return x; } int vf() const { return 100 + x; } };
struct GP : virtual GV { int p; };
struct GY : GP { int y; virtual int ny() const { return y + v; } };
struct GZ : GY, GX { int z; int bf() const { return z; } };

/* Overriders at every level of a hierarchy with virtual bases at two
 * levels and a first base without them. */
struct QW { int w; virtual int a() const { return w; } virtual int b() const { return 2 * w; } };
struct Q1 : virtual QW { int v1; int a() const { return 100 + v1; } virtual int c() const { return v1; } };
struct Q2 : virtual QW { int v2; int b() const { return 200 + v2; } };
struct QM : Q1, Q2 { int m; int c() const { return 300 + m; } };
struct QN : virtual QM { int n; int a() const { return 400 + n; } };
struct QK { int k; virtual int kk() const { return k; } };
struct QO : QK, QN { int o; int b() const { return 500 + o; } };

/* A pure function of a shared virtual base overridden by one of the two
 * bases, written first or second. */
struct PV2 { int v; virtual int pf() const = 0; };
struct PB2 : virtual PV2 { int pf() const { return 1 + v; } };
struct PC2 : virtual PV2 { int c; };
struct PD1 : PC2, PB2 { int d; };
struct PD2 : PB2, PC2 { int d; };

/* Objects in static data, on the heap and as members (also of a class
 * with a constructor, and arrays from new). */
int call_g(const V &r);
struct Holder { int h; D inner; };
struct Built { int h; D inner; Built() { h = 1; inner.v = 2; inner.c = 3; inner.d = 4; } int get() { return call_g(inner); } };
struct PS { int a; virtual int f() const { return a; } };
struct PH { int h; PS s; PH() { h = 1; } };
struct PC { int a; PC() { a = 7; } virtual int f() const { return a; } };
struct PCH { int h; PC s; PCH() { h = 1; } };
int guard_words[4] = { 11, 12, 13, 14 };
D global_d;
E global_e;
/* Pointers in static data initialised with base addresses. */
V *static_v = &global_d;
V *static_ev = &global_e;
C *static_c = &global_e;
V *static_through_c = (C *)&global_e;
D *static_d = &global_e;
V *static_dv = static_d;

int call_f(const V *p) { return p ? p->f() : -1; }
int call_g(const V &r) { return r.g(); }
int through_b(B *p) { return p->sum() + p->v; }
int through_c(C &r) { return r.vc(); }
int read_v(V *p) { return p ? p->v : -1; }

/* A virtual base with a virtual base of its own. */
struct W { int w; virtual int k() const { return w; } };
struct X : virtual W { int x; int k() const { return x + w; } };
struct Y : virtual X { int y; };
struct Z : virtual X, virtual W { int z; };
struct YZ : Y, Z { int yz; };

/* The same class as a virtual and as a non-virtual base. */
struct P { int p; };
struct Q : P { int q; };
struct S : virtual P { int s; };
struct R : S, Q { int r; };

int main()
{
    D d;
    d.v = 7; d.b = 1; d.c = 2; d.d = 3;
    printf("D: %d %d %d %d | %d %d %d\n", d.v, d.b, d.c, d.d, d.f(), d.g(), d.h());
    B *pb = &d;
    C *pc = &d;
    V *pv = &d;
    printf("views: %d %d %d | %d %d\n", pb->v, pc->v, pv->v, pb->sum(), pc->vc());
    pc->v = 9;
    printf("shared: %d %d %d %d\n", d.v, pb->v, read_v(&d), read_v(pb));
    printf("calls: %d %d %d %d\n", call_f(&d), call_g(d), through_b(&d), through_c(d));
    pb->set(40);
    printf("set: %d %d %d\n", d.v, d.b, pc->v);
    printf("qualified: %d %d\n", d.B::f(), d.V::f());

    E e;
    e.v = 5; e.b = 6; e.c = 8; e.d = 9; e.e = 11;
    C *ec = &e;
    B *eb = &e;
    D *ed = &e;
    printf("E: %d %d %d | %d %d %d\n", ec->h(), ec->f(), ec->g(), eb->f(), eb->v, ed->g());
    printf("E calls: %d %d %d %d\n", call_f(&e), call_g(e), through_b(&e), through_c(e));
    eb->set(3);
    printf("E set: %d %d %d %d\n", e.v, e.b, ec->v, ed->sum());

    F f;
    f.v = 4; f.b = 5; f.c = 6; f.x = 7;
    printf("F: %d %d %d %d %d\n", f.f(), f.g(), f.h(), through_b(&f), through_c(f));

    H hobj;
    hobj.pv = 1; hobj.v = 2; hobj.b = 3; hobj.hh = 4;
    B *hb = &hobj;
    PV *hp = &hobj;
    printf("H: %d %d %d %d %d\n", through_b(hb), hp->pf(), call_f(&hobj), hobj.sum(), hp->pv);

    D *nd = 0;
    V *nv = nd;
    B *nb = 0;
    printf("null: %d %d %d %d\n", nv == 0, read_v(nd), call_f(nb), (V *)nb == 0);

    V alone;
    alone.v = 12;
    printf("alone: %d %d\n", call_f(&alone), call_g(alone));

    YZ yz;
    yz.w = 1; yz.x = 2; yz.y = 3; yz.z = 4; yz.yz = 5;
    W *pw = &yz;
    X *px = &yz;
    Z *pz = &yz;
    printf("YZ: %d %d %d %d %d\n", pw->k(), px->k(), pz->w, pz->x, yz.k());
    pz->w = 20;
    printf("YZ shared: %d %d %d\n", yz.w, pw->w, px->w);

    R r;
    r.Q::p = 1;
    r.S::p = 50;
    r.q = 2; r.r = 3; r.s = 4;
    P *vp = (Q *)&r;
    vp->p += 10;
    P *sp = (S *)&r;
    sp->p += 1;
    printf("R: %d %d %d %d %d\n", r.Q::p, r.S::p, r.q, r.r, r.s);

    D arr[3];
    for (int i = 0; i < 3; i++) {
        arr[i].v = i; arr[i].b = 10 * i; arr[i].c = 100 * i; arr[i].d = 1000 * i;
    }
    int total = 0;
    for (int i = 0; i < 3; i++)
        total += call_g(arr[i]) + through_b(&arr[i]) + arr[i].h();
    printf("array: %d\n", total);

    global_d.v = 1; global_d.b = 2; global_d.c = 3;
    static E static_e;
    static_e.v = 4; static_e.e = 5;
    D *heap = new D;
    heap->v = 6; heap->b = 7;
    D *heaps = new D[2];
    heaps[1].v = 8; heaps[1].d = 9;
    Holder holder;
    holder.inner.v = 10; holder.inner.c = 11;
    printf("storage: %d %d %d %d %d %d\n", through_b(&global_d), call_f(&static_e), through_b(heap),
           call_g(heaps[1]), through_c(holder.inner), read_v(&holder.inner));
    delete heap;
    delete[] heaps;
    Built built;
    Built *built2 = new Built;
    PS *ps = new PS[3];
    ps[0].a = 1; ps[1].a = 2; ps[2].a = 3;
    PH *ph = new PH;
    ph->s.a = 9;
    const PS *ps2 = &ps[2], *phs = &ph->s;
    PCH pch;
    const PC *pcs = &pch.s;
    printf("member constructor: %d %d | %d %d %d %d\n", pch.h, pcs->f(), guard_words[0], guard_words[1],
           guard_words[2], guard_words[3]);
    printf("constructed: %d %d %d %d %d %d\n", built.get(), built2->get(), ((B *)&built2->inner)->v,
           ps2->f(), phs->f(), ph->h);

    global_e.v = 12; global_e.c = 13; global_d.v = 14;
    printf("static pointers: %d %d %d %d %d\n", static_v->v, static_ev->v, static_c->c,
           static_through_c->v, static_dv->v);

    GZ gz;
    gz.v = 7; gz.b = 8; gz.x = 9; gz.y = 10; gz.z = 11; gz.p = 12;
    GV *gzv = &gz;
    GB *gzb = &gz;
    GX *gzx = &gz;
    GY *gzy = &gz;
    printf("tables in front: %d %d %d %d %d %d\n", gzv->vf(), gzb->bf(), gzx->nx(), gzy->ny(), gzy->v,
           gzx->v);

    QO qo;
    qo.w = 1; qo.v1 = 2; qo.v2 = 3; qo.m = 4; qo.n = 5; qo.k = 6; qo.o = 7;
    QW *qw = &qo; Q1 *q1 = &qo; Q2 *q2 = &qo; QM *qm = &qo; QN *qn = &qo; QK *qk = &qo;
    printf("levels: %d %d | %d %d %d | %d %d | %d %d %d | %d %d\n", qw->a(), qw->b(), q1->a(), q1->b(),
           q1->c(), q2->a(), q2->b(), qm->a(), qm->b(), qm->c(), qn->a(), qk->kk());
    printf("levels shared: %d %d %d %d %d\n", qo.w, q1->w, q2->w, qm->w, qn->w);
    QN qn2;
    qn2.w = 21; qn2.n = 22; qn2.m = 23; qn2.v2 = 24;
    qw = &qn2;
    printf("levels N: %d %d %d\n", qw->a(), qw->b(), ((QM *)&qn2)->c());

    PD1 pd1;
    pd1.v = 10;
    PD2 pd2;
    pd2.v = 20;
    const PV2 *ppv1 = &pd1, *ppv2 = &pd2;
    printf("sibling overrider: %d %d\n", ppv1->pf(), ppv2->pf());

    A3 a3;
    a3.a1 = 1; a3.a2 = 2; a3.a3 = 42;
    A2 *p2 = &a3;
    printf("qualified overriders: %d %d %d %d | %d %d\n", a3.A3::f2(), a3.f2(), a3.both(), p2->f2(),
           e.E::f(), e.D::g());
    return 0;
}
