/*
 * Builds small class hierarchies and prints what calls through base pointers, references and
 * qualified names return, together with sizes and member offsets. The program checks nothing
 * itself, so its printed text is the result. Most structs have no constructor, so main fills in
 * the fields that the overriders read before it calls them. The results are chosen so that a wrong
 * table slot or an unadjusted object pointer shows up as a different number or word.
 */
#define QVNOH
// Virtual functions: calls through base pointers and references, overriding
// across several levels, overriders that are not declared virtual, a class
// whose table pointer is put in front of a base without one, layouts with
// table pointers (4 and 8 bytes), two bases with tables and overrides in
// each, calls from member functions, qualified calls that bypass the table,
// pure virtual functions, objects that share their tables, one member
// overriding functions of two bases (behind a virtual base too), a class
// with hundreds of table pointers and long arrays of objects with tables.
extern "C" int printf(const char *, ...);

struct shape {
    int id;
    virtual int area() const { return 0; }
    virtual const char *name() const { return "shape"; }
    // The unqualified call goes through the table even though it is written in the base: for a
    // square of 5 by 6 it gives 2 * 30 = 60, for a plain shape 0.
    int twice_area() const { return 2 * area(); }
};

struct rect : shape {
    int w, h;
    // This overrides only because the signature matches shape::area exactly, const included.
    // Without const it would be a separate function, and calls through a shape would return 0.
    int area() const { return w * h; }
    virtual int corners() const { return 4; }
};

struct square : rect {
    const char *name() const override { return "square"; }
    int corners() const { return 40; }
};

struct plain { int p; };
// The conversion to plain * has to step over the table pointer. With p = 2 and t = 5, get() gives
// 7 and the converted pointer must still read 2.
struct tagged : plain {
    int t;
    virtual int get() const { return p + t; }
};

struct left_v { int l; virtual int lf() const { return l; } virtual int both() const { return 1; } };
struct right_v { int r; virtual int rf() const { return r; } virtual int both() const { return 2; } };
// both() is not overridden, so each base keeps its own answer: 1 through left_v, 2 through
// right_v. A call of rf() through right_v * starts at the second base and must be moved back to
// the whole object to reach j: 2 * 100 + 4 = 204.
struct joined_v : left_v, right_v {
    int j;
    int lf() const { return l + j; }
    int rf() const { return r * 100 + j; }
};

struct wide_v { double d; virtual int f() const { return (int)d; } };

struct counter_base {
    int n;
    virtual void step() { n += 1; }
    // step() is looked up again on each pass, so three passes from 0 give 30 for counter_fast and
    // 3 for counter_base. A count of zero or less does nothing.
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
// One get() fills the slot of both bases. Called through ov_b it must first get back to the start
// of the object, or a, b and c would be read from the wrong places; 5, 6, 7 gives 567.
struct ov_c : ov_a, ov_b {
    int c;
    int get() const { return a * 100 + b * 10 + c; }
};
struct ov_d : ov_c { int d; int get() const { return ov_c::get() + d * 1000; } int pad() const { return d; } };
struct ov_v { int v; virtual int get() const { return -1; } };
struct ov_w { int w; virtual int get() const { return -2; } };
// v lives in a virtual base, whose distance from the rest of the object can change in a class
// derived from this one, as in ov_y. The same get() must find it in either case: v = 1, w = 2, x =
// 3 gives 123.
struct ov_x : ov_w, virtual ov_v {
    int x;
    int get() const { return v * 100 + w * 10 + x; }
};
struct ov_y : ov_x { int y; };
static int get_b(const ov_b &r) { return r.get(); }

// 300 bases with tables: one table pointer each.
#define VB(n) struct vb##n { int v; vb##n() : v(1##n - 1000) {} virtual int f##n() { return v; } };
// Digits are pasted on one at a time, so leading zeros survive: VB100(0) reaches VB10(01) and then
// VB(017). There 1##n makes 1017, and taking off 1000 leaves 17, whereas a bare 017 would be read
// as octal 15.
#define VB10(n) VB(n##0) VB(n##1) VB(n##2) VB(n##3) VB(n##4) VB(n##5) VB(n##6) VB(n##7) VB(n##8) VB(n##9)
#define VB100(n) VB10(n##0) VB10(n##1) VB10(n##2) VB10(n##3) VB10(n##4) VB10(n##5) VB10(n##6) \
    VB10(n##7) VB10(n##8) VB10(n##9)
// Each expansion ends in a comma, so a base list built from these needs one more base after it;
// vlast fills that place in many_tables.
#define VL10(n) vb##n##0, vb##n##1, vb##n##2, vb##n##3, vb##n##4, vb##n##5, vb##n##6, vb##n##7, \
    vb##n##8, vb##n##9,
#define VL100(n) VL10(n##0) VL10(n##1) VL10(n##2) VL10(n##3) VL10(n##4) VL10(n##5) VL10(n##6) \
    VL10(n##7) VL10(n##8) VL10(n##9)
VB100(0) VB100(1) VB100(2)
struct vlast { virtual int last() { return -1; } };
// Only f150 and last are overridden, one in the middle of the object and one in the last base.
// Both read m, which lies behind all the bases, so each needs its own pointer adjustment.
struct many_tables : VL100(0) VL100(1) VL100(2) vlast {
    int m;
    many_tables() : m(7) {}
    int f150() { return 1000 + m; }
    int last() { return m * 2; }
};

// Arrays of objects with tables as members: longer ones get their table
// pointers in a loop (in a constructor, in a copy, on the heap).
struct cell {
    int x;
    cell() : x(1) {}
    virtual int get() { return x; }
};
struct marked_cell : cell {
    int get() { return x + 100; }
};
// The implicit constructor must set up all 5000 elements, each with x = 1 and the table of
// marked_cell, so every get() returns 101 and the total is 505000.
struct sheet {
    int k;
    marked_cell cells[5000];
};
struct framed {
    int a;
    marked_cell row[10];
    marked_cell grid[3][6];
    virtual int sum()
    {
        int s = a;
        for (int i = 0; i < 10; i++)
            s += row[i].get();
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 6; j++)
                s += grid[i][j].get();
        return s;
    }
};
struct framed_more : framed {
    // The qualified call bypasses the table; an unqualified sum() would call itself without end.
    int sum() { return 1 + framed::sum(); }
};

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
    // Naming the class picks that version whatever the object is: 30 from rect::area, and "shape"
    // although q overrides name().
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
    // With 1, 2, 3, 4 in a to d, the four get() calls through different bases all give 123 + 4000
    // = 4123. pad() gives 4, id() stays 10, and the qualified call stops at 123.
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
    {
        many_tables *m = new many_tables;
        vb000 *p0 = m;
        vb150 *p150 = m;
        vb299 *p299 = m;
        vlast *pl = m;
        printf("many tables %d %d %d %d\n", p0->f000(), p150->f150(), p299->f299(), pl->last());
        many_tables local;
        vb017 &r = local;
        printf("many tables local %d %d\n", r.f017(), (int)(sizeof(many_tables) / 8));
        // The delete uses the type that was created. No base here has a virtual destructor, so
        // deleting through p0, p150 or pl would be undefined.
        delete m;
    }
    {
        sheet *h = new sheet;
        cell *c = &h->cells[4999];
        int total = 0;
        for (int i = 0; i < 5000; i++)
            total += h->cells[i].get();
        printf("sheet %d %d\n", c->get(), total);
        delete h;
        framed_more f;
        f.a = 3;
        f.row[9].x = 5;
        f.grid[2][5].x = 6;
        framed_more g(f);
        framed_more copies[2] = { f, g };
        framed *pf = &copies[1];
        cell *pc = &copies[0].grid[1][2];
        // In f, 26 cells give 101 each, the two changed ones 105 and 106, and a adds 3: 2840, plus
        // 1 from framed_more. Copies must give the same 2841, and the untouched cell 101.
        printf("framed %d %d %d %d\n", f.sum(), g.sum(), pf->sum(), pc->get());
    }
    return 0;
}
