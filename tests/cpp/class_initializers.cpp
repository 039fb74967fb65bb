#define QVNOH
// Class initialisers of new and of temporaries: new T{...} for aggregates,
// nested aggregates and classes whose implicit constructor constructs a
// member, constructors given braced lists, new T() and T() value-
// initialising (zeroed without a constructor of their own, table pointers
// set; also new T[n]() and the elements a list leaves), braced arguments
// of by-value class parameters and braced right sides of assignments (a
// temporary constructed and destroyed); static and global objects given
// braced lists keep their table pointers; bases and members initialised
// by `B()` are value-initialised.
extern "C" int printf(const char *, ...);
extern "C" void *malloc(unsigned int);
extern "C" void free(void *);
#ifdef __GNUC__
inline void *operator new(unsigned int, void *at) { return at; }
#endif

struct agg { int a, b; double d; };
struct nest { agg g; int z[3]; };
struct vir { int a, b; virtual int f() { return a + b + 100; } };
struct vird : vir { int f() { return a + b + 200; } };
struct cc {
    int x, y;
    cc() : x(1), y(2) {}
    cc(int a) : x(a), y(0) {}
    cc(int a, int b) : x(a), y(b) {}
};
struct mem { cc c; int k; };
struct vdt { int k; virtual ~vdt() { printf("~vdt %d\n", k); } };
struct plain { int k; };
struct dtor { int k; ~dtor() { k = -1; } };

struct ex { int v; explicit ex(int a) : v(a) {} };
vir gv{};
mem gm{ { 3, 4 }, 5 };
mem gm2{};
static int use(vir v) { return v.f(); }

static void static_objects()
{
    static vir sv{};
    static mem sm{ { 6, 7 }, 8 };
    vir *p = &gv;
    printf("statics %d %d %d %d %d %d %d %d %d\n", p->f(), sv.f(), gm.c.x, gm.k, sm.c.y, sm.k,
           gm2.c.x, gm2.c.y, gm2.k);
    ex *e = new ex{ 4 };
    ex e2{ 5 };
    mem a[2] = { { { 1, 2 }, 3 }, {} };
    printf("explicit %d %d %d | %d %d %d %d\n", e->v, e2.v, use(vir()), a[0].c.y, a[0].k, a[1].c.x,
           a[1].k);
    delete e;
}

static int made, gone;
struct counted {
    int x, y;
    counted(int a, int b) : x(a), y(b) { made++; }
    counted(const counted &o) : x(o.x), y(o.y) { made++; }
    ~counted() { gone++; }
};
static int take(counted c) { return c.x * 10 + c.y; }
static int take_agg(plain p) { return p.k; }

/* A freed block of the size full of bytes that are not zero: the next
 * allocation of that size likely gets it back. */
static void soil_heap(unsigned int size)
{
    unsigned char *p = (unsigned char *)malloc(size);
    for (unsigned int i = 0; i < size; i++)
        p[i] = (unsigned char)(0x35 + i);
    free(p);
}

static void new_forms()
{
    agg *a1 = new agg{ 1, 2, 3.5 };
    agg *a2 = new agg{ 4 };
    soil_heap(sizeof(agg));
    agg *a3 = new agg();
    soil_heap(sizeof(agg));
    agg *a4 = new agg{};
    printf("agg %d %d %g | %d %d %g | %d %d %g | %d %d %g\n", a1->a, a1->b, a1->d, a2->a, a2->b,
           a2->d, a3->a, a3->b, a3->d, a4->a, a4->b, a4->d);
    nest *n1 = new nest{ { 1, 2, 3 }, { 4, 5 } };
    printf("nest %d %d %g %d %d %d\n", n1->g.a, n1->g.b, n1->g.d, n1->z[0], n1->z[1], n1->z[2]);
    soil_heap(sizeof(vir));
    vir *v1 = new vir();
    soil_heap(sizeof(vir));
    vir *v2 = new vir{};
    v1->a = 5;
    vir *v3 = new vir(*v1);
    vir *v4 = new vird();
    printf("vir %d %d %d %d %d\n", v1->b, v1->f(), v2->f(), v3->f(), v4->f());
    cc *c1 = new cc{ 5, 6 };
    cc *c2 = new cc{ 7 };
    cc *c3 = new cc{};
    cc *c4 = new cc();
    cc *c5 = new cc(8, 9);
    printf("cc %d %d %d %d %d %d %d %d %d %d\n", c1->x, c1->y, c2->x, c2->y, c3->x, c3->y, c4->x,
           c4->y, c5->x, c5->y);
    soil_heap(sizeof(mem));
    mem *m1 = new mem();
    mem *m2 = new mem{ { 3, 4 }, 5 };
    mem *m3 = new mem{ cc(6), 7 };
    printf("mem %d %d %d | %d %d %d | %d %d %d\n", m1->c.x, m1->c.y, m1->k, m2->c.x, m2->c.y, m2->k,
           m3->c.x, m3->c.y, m3->k);
    soil_heap(sizeof(vdt));
    vdt *e1 = new vdt();
    vdt *e2 = new vdt{};
    printf("vdt %d %d\n", e1->k, e2->k);
    delete e1;
    delete e2;
    cc *arr = new cc[3]{ { 1, 2 }, 3 };
    printf("cc[] %d %d %d %d %d %d\n", arr[0].x, arr[0].y, arr[1].x, arr[1].y, arr[2].x, arr[2].y);
    soil_heap(3 * sizeof(mem));
    mem *ma = new mem[3]{ { { 1, 2 }, 3 }, {} };
    printf("mem[] %d %d %d %d %d %d\n", ma[0].c.x, ma[0].k, ma[1].c.x, ma[1].k, ma[2].c.y, ma[2].k);
    soil_heap(2 * sizeof(vir));
    vir *va = new vir[2]();
    printf("vir[] %d %d\n", va[0].f(), va[1].f());
    delete[] ma;
    delete[] va;
    delete a1;
    delete a2;
    delete a3;
    delete a4;
    delete n1;
    delete v1;
    delete v2;
    delete v3;
    delete v4;
    delete c1;
    delete c2;
    delete c3;
    delete c4;
    delete c5;
    delete m1;
    delete m2;
    delete m3;
    delete[] arr;
}

static void soil_stack()
{
    volatile int junk[64];
    for (int i = 0; i < 64; i++)
        junk[i] = 0x5555 + i;
}

static void value_initialised()
{
    soil_stack();
    plain p = plain();
    dtor d = dtor();
    mem m = mem();
    cc c = cc();
    vir v{};
    vir w = vir();
    vir *pv = &w;
    printf("T() %d %d %d %d %d %d %d %d %d\n", p.k, d.k, m.c.x, m.c.y, m.k, c.x, c.y, v.f(),
           pv->f());
}

/* Bases and members written `B()` in a member-initializer list: without
 * a constructor of their own they are zeroed (table pointers kept). */
struct part { int a; cc c; };
struct plain2 { int q; };
struct vpart { int v; virtual int f() { return v + 1; } };
struct whole : part, plain2, vpart {
    int z;
    part m;
    plain2 n;
    vpart w;
    whole() : part(), plain2(), vpart(), m(), n(), w() {}
};

static void value_initialised_parts()
{
    static int storage[64];
    for (int i = 0; i < 64; i++)
        storage[i] = 0x5555 + i;
    whole *o = new (storage) whole;
    vpart *b = o;
    printf("parts %d %d %d %d %d | %d %d %d %d\n", o->a, o->c.x, o->q, o->v, b->f(), o->m.a, o->m.c.y,
           o->n.q, o->w.f());
}

static void braced_operands()
{
    printf("args %d %d\n", take({ 1, 2 }), take_agg({ 3 }));
    printf("made %d gone %d\n", made, gone);
    counted c(0, 0);
    c = { 5, 6 };
    printf("assigned %d %d made %d gone %d\n", c.x, c.y, made, gone);
    plain q;
    q = { 7 };
    printf("aggregate %d\n", q.k);
}

// Aggregates whose members have virtual functions (the aggregate itself
// has none): filled member by member, each member constructed.
struct pv_part { int v; pv_part(int x = 0) : v(x) {} virtual int f() { return v; } };
struct pv_twice : pv_part { pv_twice(int x) : pv_part(x) {} int f() { return v * 2; } };
struct pv_agg { pv_part p; int k; };
struct pv_arr { pv_part p[2]; int k; };
struct pv_outer { pv_agg w; int z; };
static pv_agg pv_global = { pv_part(5), 6 };
static pv_outer pv_nested = { { pv_part(7), 8 }, 9 };

static void members_with_tables()
{
    pv_arr wa = { { pv_part(1), pv_part(2) }, 3 };
    pv_agg wv = { 4 };
    pv_agg ws = { pv_twice(10), 1 };
    pv_agg arr[2] = { { pv_part(11), 12 }, { pv_part(13), 14 } };
    pv_agg *hp = new pv_agg{ pv_part(15), 16 };
    pv_part *ref = &ws.p;
    printf("members with tables %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", wa.p[0].v, wa.p[1].f(), wa.k,
           wv.p.v, wv.k, ws.p.f(), ref->f(), pv_global.p.f(), pv_global.k, pv_nested.w.p.f(), pv_nested.z,
           arr[1].p.f(), arr[1].k, hp->p.f() + hp->k);
    delete hp;
}

int main()
{
    members_with_tables();
    new_forms();
    static_objects();
    value_initialised();
    value_initialised_parts();
    braced_operands();
    printf("made %d gone %d\n", made, gone);
    return 0;
}
