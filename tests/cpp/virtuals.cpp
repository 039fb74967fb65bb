#define QVNOH
// Virtual functions: calls through base pointers and references, overriding
// across several levels, overriders that are not declared virtual, a class
// whose table pointer is put in front of a base without one, layouts with
// table pointers (4 and 8 bytes), two bases with tables and overrides in
// each, calls from member functions, qualified calls that bypass the table,
// pure virtual functions, objects that share their tables, and one member
// overriding functions of two bases (behind a virtual base too).
extern "C" int printf(const char *, ...);

struct shape {
    int id;
    virtual int area() const { return 0; }
    virtual const char *name() const { return "shape"; }
    int twice_area() const { return 2 * area(); }
};

struct rect : shape {
    int w, h;
    int area() const { return w * h; }
    virtual int corners() const { return 4; }
};

struct square : rect {
    const char *name() const override { return "square"; }
    int corners() const { return 40; }
};

struct plain { int p; };
struct tagged : plain {
    int t;
    virtual int get() const { return p + t; }
};

struct left_v { int l; virtual int lf() const { return l; } virtual int both() const { return 1; } };
struct right_v { int r; virtual int rf() const { return r; } virtual int both() const { return 2; } };
struct joined_v : left_v, right_v {
    int j;
    int lf() const { return l + j; }
    int rf() const { return r * 100 + j; }
};

struct wide_v { double d; virtual int f() const { return (int)d; } };

struct counter_base {
    int n;
    virtual void step() { n += 1; }
    void run(int times) { for (int i = 0; i < times; i++) step(); }
};
struct counter_fast : counter_base {
    void step() { n += 10; }
};

struct animal {
    virtual const char *sound() const = 0;
    virtual int legs() const { return 4; }
    const char *speak() const { return sound(); }
};
struct dog : animal { const char *sound() const { return "woof"; } };
struct bird : animal { const char *sound() const { return "tweet"; } int legs() const { return 2; } };
struct puppy : dog { const char *sound() const { return "yip"; } };

static int area_of(const shape &s) { return s.area(); }
static int right_of(right_v *p) { return p->rf() + p->both(); }

square global_square;

struct ov_a { int a; virtual int get() const { return 1; } virtual int id() const { return 10; } };
struct ov_b { int b; virtual int pad() const { return 0; } virtual int get() const { return 2; } };
struct ov_c : ov_a, ov_b {
    int c;
    int get() const { return a * 100 + b * 10 + c; }
};
struct ov_d : ov_c { int d; int get() const { return ov_c::get() + d * 1000; } int pad() const { return d; } };
struct ov_v { int v; virtual int get() const { return -1; } };
struct ov_w { int w; virtual int get() const { return -2; } };
struct ov_x : ov_w, virtual ov_v {
    int x;
    int get() const { return v * 100 + w * 10 + x; }
};
struct ov_y : ov_x { int y; };
static int get_b(const ov_b &r) { return r.get(); }

int main()
{
    shape s;
    rect r;
    r.w = 3; r.h = 4;
    square q;
    q.w = 5; q.h = 6;
    shape *list[3] = { &s, &r, &q };
    for (int i = 0; i < 3; i++)
        printf("%s area %d twice %d\n", list[i]->name(), list[i]->area(), list[i]->twice_area());
    rect *rp = &q;
    printf("corners %d %d by reference %d %d\n", r.corners(), rp->corners(), area_of(q), area_of(r));
    printf("qualified %d %s\n", q.rect::area(), q.shape::name());

    tagged t;
    t.p = 2; t.t = 5;
    plain *pp = &t;
    printf("tagged %d plain %d\n", t.get(), pp->p);

    joined_v jv;
    jv.l = 1; jv.r = 2; jv.j = 4;
    left_v *lp = &jv;
    right_v *rv = &jv;
    printf("two bases %d %d %d %d %d\n", lp->lf(), lp->both(), rv->rf(), rv->both(), right_of(&jv));

    counter_fast cf;
    cf.n = 0;
    cf.run(3);
    counter_base cb;
    cb.n = 0;
    cb.run(3);
    counter_base *cp = &cf;
    cp->step();
    printf("counters %d %d\n", cf.n, cb.n);

    dog d;
    bird b;
    puppy p;
    animal *zoo[3] = { &d, &b, &p };
    for (int i = 0; i < 3; i++)
        printf("%s %s %d\n", zoo[i]->sound(), zoo[i]->speak(), zoo[i]->legs());
    dog *dp = &p;
    printf("three levels %s\n", dp->sound());

    wide_v wv;
    wv.d = 2.5;
    printf("layout %d %d %d %d %d %d at %d %d %d %d\n", (int)sizeof(shape), (int)sizeof(rect),
           (int)sizeof(tagged), (int)sizeof(joined_v), (int)sizeof(wide_v), (int)sizeof(animal),
           (int)((char *)&t.p - (char *)&t), (int)((char *)&t.t - (char *)&t),
           (int)((char *)&wv.d - (char *)&wv), (int)((char *)rv - (char *)&jv));
    printf("wide %d\n", wv.f());

    global_square.w = 7; global_square.h = 7;
    shape *gs = &global_square;
    printf("global %s %d\n", gs->name(), gs->area());
    ov_d od;
    od.a = 1; od.b = 2; od.c = 3; od.d = 4;
    ov_c &oc = od;
    ov_a *pa = &od;
    ov_b *pb = &od;
    printf("two overridden %d %d %d %d %d %d %d\n", pa->get(), pb->get(), oc.get(), get_b(od), pb->pad(),
           pa->id(), oc.ov_c::get());
    ov_c plain_c;
    plain_c.a = 5; plain_c.b = 6; plain_c.c = 7;
    pb = &plain_c;
    printf("two overridden plain %d %d %d\n", pb->get(), ((ov_a *)&plain_c)->get(), get_b(plain_c));
    ov_y oy;
    oy.v = 1; oy.w = 2; oy.x = 3; oy.y = 4;
    ov_v *pv = &oy;
    ov_w *pw = &oy;
    ov_x *px = &oy;
    printf("two overridden virtual %d %d %d\n", pv->get(), pw->get(), px->get());
    return 0;
}
