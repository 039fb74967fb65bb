#define QVNOH
// Class initialisers of new and of temporaries: new T{...} for aggregates,
// nested aggregates and classes whose implicit constructor constructs a
// member, constructors given braced lists, new T() and T() value-
// initialising (zeroed without a constructor of their own, table pointers
// set; also new T[n]() and the elements a list leaves), braced arguments
// of by-value class parameters and braced right sides of assignments (a
// temporary constructed and destroyed); static and global objects given
// braced lists keep their table pointers; bases and members initialised
// by `B()` are value-initialised; braced initializers written with the
// members, also in unnamed classes (their implicit constructor runs them
// and constructs and destroys their class members).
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

// Braced initializers written with the members: used by every constructor
// that does not name the member (the implicit one, user ones, a class
// template's, a base's), not by a copy constructor; empty braces zero;
// an array's list; class members built from their lists. Each object is placed over 0x11 bytes.
struct nsdmi_part { int a; nsdmi_part(int x) : a(x) {} };
struct nsdmi_list { int n; nsdmi_list(int a, int b, int c, int d) : n(a + b + c + d) {} };
struct nsdmi_plain { int x{1}; int y{2}; double z{}; int *p{}; };
struct nsdmi_ctors {
    int a[3]{4, 5, 6};
    int n{3};
    nsdmi_part part{7};
    nsdmi_list list{1, 2, 3, 4};
    nsdmi_ctors() {}
    nsdmi_ctors(int k) : n(k), part(k + 1) {}
    nsdmi_ctors(const nsdmi_ctors &o) : n(o.n + 100), part(o.part.a), list{9, 8, 7, 6} {}
};
template<class T> struct nsdmi_box { T v{3}; T w{}; };
struct nsdmi_base { int b{40}; };
struct nsdmi_derived : nsdmi_base { int d{2}; nsdmi_derived() {} };

static void *poisoned(void *raw, unsigned int size)
{
    unsigned char *b = (unsigned char *)raw;
    for (unsigned int i = 0; i < size; i++)
        b[i] = 0x11;
    return raw;
}

static void member_initializers()
{
    void *raw = malloc(256);
    nsdmi_plain *pl = new (poisoned(raw, 256)) nsdmi_plain;
    printf("plain %d %d %g %d\n", pl->x, pl->y, pl->z, pl->p == 0);
    nsdmi_ctors *c0 = new (poisoned(raw, 256)) nsdmi_ctors;
    printf("ctors %d %d %d %d %d %d\n", c0->a[0], c0->a[2], c0->n, c0->part.a, c0->list.n, (int)sizeof *c0);
    nsdmi_ctors *c1 = new (poisoned(raw, 256)) nsdmi_ctors(20);
    nsdmi_ctors copy(*c1);
    printf("named %d %d %d %d | copy %d %d %d %d\n", c1->a[1], c1->n, c1->part.a, c1->list.n, copy.a[1],
           copy.n, copy.part.a, copy.list.n);
    nsdmi_box<int> *bi = new (poisoned(raw, 256)) nsdmi_box<int>;
    printf("box %d %d\n", bi->v, bi->w);
    nsdmi_box<double> *bd = new (poisoned(raw, 256)) nsdmi_box<double>;
    printf("box %g %g\n", bd->v, bd->w);
    nsdmi_derived *dv = new (poisoned(raw, 256)) nsdmi_derived;
    printf("derived %d %d\n", dv->b, dv->d);
    free(raw);
}

// Unnamed classes: globals, locals, arrays, members of named classes and
// of other unnamed classes, a typedef name, next to an anonymous union.
struct un_part { int v; un_part() : v(7) { printf("un_part()\n"); } un_part(int x) : v(x) { printf("un_part(%d)\n", x); } ~un_part() { printf("~un_part %d\n", v); } };
struct un_outer { struct { int a{1}; int b{2}; } in; int z{3}; };
struct un_user { struct { int a{4}; un_part k{9}; } in; un_user() {} };
struct un_deep { struct { struct { int deep{11}; } inner; int c{12}; } mid; };
struct { int a{5}; un_part k; } un_global;
struct { int x{21}; } un_array[2];
typedef struct { int t{31}; } un_named;
struct un_beside { union { int u; float f; }; struct { int s{51}; } named; };

static void unnamed_members()
{
    struct { int a{6}; un_part k{8}; } loc;
    printf("unnamed %d %d %d %d\n", loc.a, loc.k.v, un_global.a, un_global.k.v);
    void *raw = malloc(256);
    un_outer *o = new (poisoned(raw, 256)) un_outer;
    printf("outer %d %d %d\n", o->in.a, o->in.b, o->z);
    un_outer copy = *o;
    o->in.a = 100;
    printf("copy %d %d\n", copy.in.a, o->in.a);
    un_user *u = new (poisoned(raw, 256)) un_user;
    printf("user %d %d\n", u->in.a, u->in.k.v);
    u->~un_user();
    un_deep *d = new (poisoned(raw, 256)) un_deep;
    printf("deep %d %d\n", d->mid.inner.deep, d->mid.c);
    printf("array %d %d\n", un_array[0].x, un_array[1].x);
    un_named *t = new (poisoned(raw, 256)) un_named;
    printf("typedef %d\n", t->t);
    un_beside *b = new (poisoned(raw, 256)) un_beside;
    printf("beside %d\n", b->named.s);
    free(raw);
    un_outer *h = new un_outer;
    printf("new %d %d\n", h->in.b, h->z);
    delete h;
    struct { int a{61}; } larr[3];
    printf("local array %d %d\n", larr[0].a, larr[2].a);
}

// Anonymous structs and unions: the enclosing class's constructors run
// their members' own initializers (an anonymous union: the one member that
// has one), and member initializers may name their members.
struct AnS { struct { int a{1}; int b; }; int z{3}; AnS() : b(2) {} };
struct AnT { struct { int a{4}; double d{2.5}; }; int z; };
struct AnU { union { int u{5}; float f; }; int w{6}; };
struct AnK { int v; AnK(int x) : v(x) {} };
struct AnN { int first{10}; struct { int p{11}; struct { int q; }; }; AnK k{13}; };
struct AnC { struct { int a{20}; }; AnC() {} AnC(const AnC &o) : a(o.a + 1) {} AnC(int x) : a(x) {} };
struct AnW { union { char c; int i{0x11223344}; }; struct { short s{7}; }; };
union AnNU { int u{42}; float f; };
struct AnX { union { float f; int u{5}; }; AnX() : f(1.5f) {} AnX(int) {} };
static void anonymous_members()
{
    AnS s; printf("anon %d %d %d\n", s.a, s.b, s.z);
    AnT t; t.z = 0; AnT t2 = t; printf("anon %d %.1f %d %.1f\n", t.a, t.d, t2.a, t2.d);
    AnU u; AnU u2 = u; printf("anon %d %d %d\n", u.u, u.w, u2.u);
    AnN n; n.q = 12; printf("anon %d %d %d %d\n", n.first, n.p, n.q, n.k.v);
    AnC c; AnC c2 = c; AnC c3(30); printf("anon %d %d %d\n", c.a, c2.a, c3.a);
    AnW w; AnNU nu; printf("anon %x %d %d\n", w.i, w.s, nu.u);
    AnS *p = new AnS; printf("anon %d %d\n", p->a, p->z); delete p;
    AnS arr[2]; printf("anon %d %d\n", arr[1].a, arr[1].b);
    AnX x; AnX y(1); printf("anon %.1f %d\n", x.f, y.u);
}

int main()
{
    members_with_tables();
    new_forms();
    static_objects();
    value_initialised();
    value_initialised_parts();
    braced_operands();
    member_initializers();
    unnamed_members();
    anonymous_members();
    printf("made %d gone %d\n", made, gone);
    return 0;
}
