#define QVNOH
// dynamic_cast checked at run time: down-casts that succeed and fail, a
// null operand, casts to an intermediate class, cross-casts between the
// bases of a class with two tables (both ways), casts from a virtual base
// down to the classes around it, a base reached twice (ambiguous: null),
// a base that is not public (null), references that succeed, and the
// plain up-casts dynamic_cast also does, casts to void * (the complete
// object), and a hierarchy whose table starts with a virtual destructor.
extern "C" int printf(const char *, ...);

struct A { int a; virtual int id() const { return 1; } };
struct B : A { int b; int id() const { return 2; } };
struct C : A { int c; int id() const { return 3; } };
struct BB : B { int bb; int id() const { return 4; } };

struct X { int x; virtual int xid() const { return 9; } };
struct M : B, X { int m; };

struct V { int v; virtual int f() const { return 5; } };
struct L : virtual V { int l; };
struct R : virtual V { int r; };
struct J : L, R { int j; };

struct T1 : A { int t1; };
struct T2 : A { int t2; };
struct TT : T1, T2 { int tt; };     // two A subobjects

struct H : private A { int h; A *self() { return this; } };

struct P { int p; virtual ~P() { } };
struct Q : P { int q; };
P b2;

/* Virtual bases at two levels. */
struct QW { int w; virtual int a() const { return w; } };
struct Q1 : virtual QW { int v1; };
struct Q2 : virtual QW { int v2; };
struct QM : Q1, Q2 { int m; };
struct QN : virtual QM { int n; };
struct QK { int k; virtual int kk() const { return k; } };
struct QO : QK, QN { int o; };

const char *yes(const void *p) { return p ? "yes" : "no"; }

int main()
{
    B b; b.b = 20;
    C c; c.c = 30;
    BB bb; bb.b = 40; bb.bb = 41;
    A *pa = &b;
    printf("B as: B %s C %s BB %s\n", yes(dynamic_cast<B *>(pa)), yes(dynamic_cast<C *>(pa)),
           yes(dynamic_cast<BB *>(pa)));
    printf("B value: %d\n", dynamic_cast<B *>(pa)->b);
    pa = &c;
    printf("C as: B %s C %s (%d)\n", yes(dynamic_cast<B *>(pa)), yes(dynamic_cast<C *>(pa)),
           dynamic_cast<C *>(pa)->c);
    pa = &bb;
    B *mid = dynamic_cast<B *>(pa);
    printf("BB as: B %s %d, BB %s %d\n", yes(mid), mid->b, yes(dynamic_cast<BB *>(pa)),
           dynamic_cast<BB *>(mid)->bb);
    A *none = 0;
    printf("null: %s %s\n", yes(dynamic_cast<B *>(none)), yes(dynamic_cast<BB *>((B *)0)));

    M m; m.b = 7; m.x = 8; m.m = 77;
    X *px = &m;
    M *pm = dynamic_cast<M *>(px);
    B *cross = dynamic_cast<B *>(px);
    A *crossA = dynamic_cast<A *>(px);
    X *back = dynamic_cast<X *>((A *)&m);
    printf("M: %d %s %d %s %s %d\n", pm ? pm->m : -1, yes(cross), cross ? cross->b : -1,
           yes(crossA), yes(back), back ? back->x : -1);
    printf("M same: %d %d\n", cross == (B *)&m, back == (X *)&m);
    X lone; lone.x = 1;
    printf("X alone: %s %s\n", yes(dynamic_cast<M *>(&lone)), yes(dynamic_cast<B *>(&lone)));

    J j; j.j = 4; j.r = 6; j.l = 3; j.v = 2;
    V *pv = &j;
    J *pj = dynamic_cast<J *>(pv);
    R *pr = dynamic_cast<R *>(pv);
    L *pl = dynamic_cast<L *>(pv);
    printf("J: %d %d %d %d\n", pj ? pj->j : -1, pr ? pr->r : -1, pl ? pl->l : -1, pl ? pl->v : -1);
    R *rr = dynamic_cast<R *>(pl);
    printf("J cross: %s %d\n", yes(rr), rr ? rr->r : -1);
    V vv;
    printf("V alone: %s %s\n", yes(dynamic_cast<J *>(&vv)), yes(dynamic_cast<L *>(&vv)));

    TT tt; tt.t1 = 1; tt.t2 = 2;
    T1 *p1 = &tt;
    printf("TT: %s %s %s\n", yes(dynamic_cast<TT *>(p1)), yes(dynamic_cast<T2 *>(p1)),
           yes(dynamic_cast<A *>(dynamic_cast<T2 *>(p1))));

    H h; h.h = 5;
    A *ha = h.self();
    printf("private base: %s\n", yes(dynamic_cast<H *>(ha)));

    B &rb = dynamic_cast<B &>(*(A *)&bb);
    const BB &rbb = dynamic_cast<const BB &>(rb);
    printf("references: %d %d %d\n", rb.b, rbb.bb, rb.id());
    A *up = dynamic_cast<A *>(&bb);
    printf("up: %d\n", up->id());
    printf("void: %d %d %d %d\n", dynamic_cast<void *>((A *)&m) == (void *)&m,
           dynamic_cast<void *>(px) == (void *)&m, dynamic_cast<void *>(pv) == (void *)&j,
           dynamic_cast<void *>(none) == 0);
    QO qo;
    qo.o = 7; qo.n = 5; qo.k = 6; qo.v2 = 3;
    QW *qw = &qo;
    QK *qk = &qo;
    Q1 *q1 = &qo;
    printf("levels: %d %d %d %d\n", dynamic_cast<QO *>(qw)->o, dynamic_cast<QN *>(qk)->n,
           dynamic_cast<QK *>(dynamic_cast<Q2 *>(q1))->k, dynamic_cast<Q2 *>(q1)->v2);
    QM qm;
    printf("levels QM: %s %s\n", yes(dynamic_cast<QO *>((QW *)&qm)), yes(dynamic_cast<Q2 *>((Q1 *)&qm)));
    Q q; q.q = 3;
    P *pp = &q;
    printf("virtual destructor: %d %s\n", dynamic_cast<Q *>(pp)->q, yes(dynamic_cast<Q *>((P *)&b2)));
    return 0;
}
