/*
 * Prints sizes and offsets of many small classes, then drives objects of other classes through
 * calls, copies, references and initializers, comparing some results with CHECK. The helpers above
 * main build or read the objects, often folding several fields into one number so that a misplaced
 * field changes the output. State carries over between the steps in main: a1, a2 and side keep
 * their changed values, and the file-scope cells and reference targets are modified in place.
 * Moving a step can therefore change later output. The line of the first failed CHECK is printed
 * and returned.
 */
#define QVNOH
// Class basics without virtual bases: sizes, alignments and member offsets
// (padding, nested classes, bases, table pointers, empty classes), member
// functions and this, const members, enums and classes nested in classes,
// class operands of ?: and the comma operator,
// aggregates of classes with nested braces, arrays of class objects with
// initialisers, classes in unions, references to classes, classes
// returned by value, initialisers of classes with constructors, this, and
// aggregates with reference members.
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)
// Takes the member's address in an imagined object at address zero, so that the address equals the
// offset. Nested members and array elements work as well, as in cs[1].a[2].
#define OFFSET(T, m) ((int)(unsigned long)&((T *)0)->m)
#define SHOW(T) printf("%-10s size %2d\n", #T, (int)sizeof(T))

// With a four-byte int the members lie at 0, 4, 8 and 10, and the size is rounded up from 11 to 12
// so that i stays aligned in arrays.
struct padded { char c; int i; short s; char d; };
struct dbl { char c; double d; char e; };
struct shorts { short a; char b; };
struct chars { char a[3]; };
struct empty { };
// Member functions and the static k take no room in an object, so the size is that of the single
// int.
struct withfn { int a; int get() const { return a; } static int k; void set(int v) { a = v; } };
int withfn::k = 3;
struct inner_holder {
    char tag;
    struct part { short s; double d; } p;
    chars cs[2];
    padded pd;
};
struct base1 { int b1; char c1; };
struct base2 { double b2; };
struct derived : base1, base2 { char own; };
struct onebase : base1 { char more; };
struct vholder { int x; virtual int f() const { return x; } char y; };
struct vderived : vholder { int z; int f() const { return z; } };
// The empty base shares its address with v and adds nothing, although a separate object of class
// empty has a size of at least one.
struct emptybase : empty { int v; };
// With a four-byte int, b starts at 8 after three bytes of padding and c at 20. The element
// c[1][2] is the sixth short, at 20 + 10 = 30.
struct arrays { char a[5]; int b[3]; short c[2][3]; };

// Member functions, this, const and non-const overloads, chained calls.
class meter {
    int value;
    int limit;
public:
    enum mode { LOW = 2, HIGH = 7 };
    struct reading { int at; mode m; int scaled() const { return at * m; } };
    // There is no constructor, so this has to run before add, read or room uses the two fields.
    void reset(int lim) { value = 0; limit = lim; }
    // The sum is capped at limit, and returning the object itself lets chained calls accumulate.
    // With limit 10, adding 3, 4 and 5 gives 3, 7 and then 10.
    meter &add(int n) { value = value + n > limit ? limit : value + n; return *this; }
    int get() const { return value; }
    // The extra 1000 shows which overload was chosen: the same meter gives 1010 through m and 10
    // through the const reference cm.
    int get() { return value + 1000; }
    const meter *self() const { return this; }
    bool same(const meter *o) const { return this == o; }
    reading read(mode m) const { reading r = { value, m }; return r; }
    int room() const { return limit - this->value; }
};

// Classes returned by value, with no copy constructor, of several sizes.
struct small { char c; };
struct pair2 { int a, b; };
struct big { int v[9]; double d; };
small make_small(char c) { small s; s.c = c; return s; }
pair2 make_pair2(int a, int b) { pair2 p = { a, b }; return p; }
big make_big(int k)
{
    // The nine values run from k to k + 8, so their sum is 9 * k + 36: 45 for k == 1 and 63 for k
    // == 3.
    big b;
    for (int i = 0; i < 9; i++)
        b.v[i] = k + i;
    b.d = k * 0.5;
    return b;
}
// The parameter is a copy, so doubling it leaves the caller's object alone: b1 still sums to 45
// while b2 sums to 90.
big twice_big(big b)
{
    for (int i = 0; i < 9; i++)
        b.v[i] *= 2;
    return b;
}
int sum_big(const big &b)
{
    int s = 0;
    for (int i = 0; i < 9; i++)
        s += b.v[i];
    return s;
}

// References to classes.
struct cell { int v; cell *next; };
// Returns one of the caller's own objects, not a copy, so the result can be assigned through. Both
// arguments must be modifiable lvalues.
cell &pick(cell &a, cell &b, bool first) { return first ? a : b; }
void bump(cell &c, int n) { c.v += n; }
int read_ref(const cell &c) { return c.v; }
// Each element after the first points to the one before it, and the first ends the chain with a
// null pointer.
cell cells[4] = { { 1, 0 }, { 2, &cells[0] }, { 3, &cells[1] }, { 4, &cells[2] } };
cell &last_cell() { return cells[3]; }

// Aggregates of classes, nested braces, arrays of class objects.
struct point { int x, y; };
struct segment { point from, to; int weight; };
struct poly { int n; point pts[3]; };
segment segs[2] = { { { 1, 2 }, { 3, 4 }, 5 }, { { 6, 7 }, { 8, 9 }, 10 } };
// Without inner braces the values fill the nested members in order: 11, 12 go to from, 13, 14 to
// to, and 15 to weight.
segment flat_seg = { 11, 12, 13, 14, 15 };
poly tri = { 3, { { 0, 0 }, { 4, 0 }, { 0, 3 } } };
// Members and elements left out become zero, so the points are (1,1), (2,0), (0,0), (0,0) and
// count_points gives 11 + 20 = 31.
point partial[4] = { { 1, 1 }, { 2 } };
point open_pts[] = { { 5, 6 }, { 7, 8 }, { 9, 10 } };
struct named { const char *name; int code; point at; };
named table[] = { { "one", 1, { 1, 0 } }, { "two", 2 }, { "three", 3, { 3, 3 } } };

// Classes in unions.
struct rgb { unsigned char r, g, b, a; };
// Both members share the same bytes, so the match between r and the low byte of word holds on a
// little-endian target.
union colour { rgb parts; unsigned int word; };
struct variant {
    int kind;
    union { point p; double d; int i; } u;
};

// Initialisers of classes with constructors, and this as an operand.
struct num {
    int v;
    // Doubling tells this constructor apart from a plain copy: n1 = 4 stores 8, and n4, copied
    // from n1, also holds 8 and not 16.
    num(int x) { v = x * 2; }
    num() { v = -1; }
};
struct box {
    int w, h;
    int area() const { return w * h; }
    // Changes a copy and returns it, so the object called on keeps its size: growing 2 by 3 by one
    // gives 3 by 4, area 12.
    box grow(int d) const { box b = *this; b.w += d; b.h += d; return b; }
    int self_size() const { return (int)sizeof(*this); }
    const box &me() const { return *this; }
    int via_this() const { return this->w + (*this).h; }
};
box make_box(int w) { box b = { w, w + 1 }; return b; }
num nums[3];
// The box between the two bit-fields keeps a and c from sharing a storage unit.
struct bitsbox { unsigned a : 3; box b; unsigned c : 5; char d; };
#pragma pack(push, 1)
// With packing of one there is no padding: for a four-byte int, i is at 1, b at 5 and s at 13, and
// the size is 15.
struct packedbox { char c; int i; box b; short s; };
#pragma pack(pop)
// Aggregates with reference members bind them to the objects named.
struct withref { int &r; const int c; };
struct dref { double &d; char c; };
struct constref { const int &k; int v; };
int ref_target = 5;
double dref_target = 2.5;
withref global_withref = { ref_target, 9 };
dref global_dref = { dref_target, 'a' };
struct lower { int b; int get() const { return b; } };
struct upper : lower { int d; };
int take_lower(const lower &x) { return x.b; }

// Weights x by ten, so swapping x and y changes the sum; tri gives 0 + 40 + 3 = 43. The caller
// must supply at least n points.
int count_points(const point *p, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++)
        s += p[i].x * 10 + p[i].y;
    return s;
}

int main()
{
    /* Layouts. */
    SHOW(padded);
    SHOW(dbl);
    SHOW(shorts);
    SHOW(chars);
    SHOW(empty);
    SHOW(withfn);
    SHOW(inner_holder);
    SHOW(derived);
    SHOW(onebase);
    SHOW(vholder);
    SHOW(vderived);
    SHOW(emptybase);
    SHOW(arrays);
    printf("padded %d %d %d %d\n", OFFSET(padded, c), OFFSET(padded, i), OFFSET(padded, s), OFFSET(padded, d));
    printf("dbl %d %d %d\n", OFFSET(dbl, c), OFFSET(dbl, d), OFFSET(dbl, e));
    printf("inner %d %d %d %d %d %d\n", OFFSET(inner_holder, tag), OFFSET(inner_holder, p),
           OFFSET(inner_holder, p.d), OFFSET(inner_holder, cs), OFFSET(inner_holder, cs[1].a[2]),
           OFFSET(inner_holder, pd.s));
    printf("arrays %d %d %d\n", OFFSET(arrays, b), OFFSET(arrays, c), OFFSET(arrays, c[1][2]));
    // The members stay unset, since just their addresses are used below.
    derived dv;
    char *dbase = (char *)&dv;
    printf("derived %d %d %d %d\n", (int)((char *)&dv.b1 - dbase), (int)((char *)&dv.c1 - dbase),
           (int)((char *)&dv.b2 - dbase), (int)((char *)&dv.own - dbase));
    // Converting to the second base moves the pointer to where that base lies inside the object,
    // and the difference printed is that offset.
    printf("derived bases %d %d\n", (int)((char *)(base1 *)&dv - dbase), (int)((char *)(base2 *)&dv - dbase));
    onebase ob;
    printf("onebase %d\n", (int)((char *)&ob.more - (char *)&ob));
    vderived vd;
    vd.x = 1;
    vd.y = 2;
    vd.z = 3;
    printf("vderived %d %d %d\n", (int)((char *)&vd.x - (char *)&vd), (int)((char *)&vd.y - (char *)&vd),
           (int)((char *)&vd.z - (char *)&vd));
    emptybase eb;
    printf("emptybase %d\n", (int)((char *)&eb.v - (char *)&eb));
    printf("align %d %d %d\n", (int)alignof(dbl), (int)alignof(inner_holder), (int)alignof(shorts));
    CHECK(sizeof(withfn) == sizeof(int));
    CHECK(withfn::k == 3);

    /* Member functions and this. */
    meter m;
    m.reset(10);
    m.add(3).add(4).add(5);
    const meter &cm = m;
    printf("meter %d %d %d\n", m.get(), cm.get(), cm.room());
    CHECK(m.self() == &m);
    CHECK(cm.same(&m));
    meter::reading r = cm.read(meter::HIGH);
    meter::reading r2 = { 4, meter::LOW };
    printf("reading %d %d %d\n", r.at, r.scaled(), r2.scaled());
    CHECK(meter::HIGH == 7);
    CHECK(sizeof(meter::reading) == 2 * sizeof(int));

    /* Class operands of ?: and comma. */
    point a1 = { 1, 2 }, a2 = { 3, 4 };
    for (int k = 0; k < 2; k++) {
        // This copy is taken before the increment through rr, so it keeps the old x. The first
        // pass prints 3 4 13 and the second 1 2 11, leaving a1.x at 11 and a2.x at 13.
        point c = k ? a1 : a2;
        int y = (k ? a1 : a2).y;
        point &rr = k ? a1 : a2;
        rr.x += 10;
        printf("cond %d %d %d\n", c.x, y, rr.x);
    }
    int side = 0;
    // The left operand sets side before a2 is copied, and the next line raises side to 6. It stays
    // nonzero, which decides the later conditionals on side.
    point viacomma = (side = 5, a2);
    int cy = (side++, a1).y;
    printf("comma %d %d %d\n", viacomma.x, cy, side);
    const point &cref = side > 3 ? a1 : a2;
    printf("cond const ref %d\n", cref.x);

    /* Aggregates and arrays of class objects. */
    printf("segs %d %d %d %d\n", segs[0].from.y, segs[0].to.x, segs[1].weight, segs[1].to.y);
    printf("flat %d %d %d %d %d\n", flat_seg.from.x, flat_seg.from.y, flat_seg.to.x, flat_seg.to.y, flat_seg.weight);
    printf("tri %d %d\n", tri.n, count_points(tri.pts, 3));
    printf("partial %d %d %d %d\n", count_points(partial, 4), partial[1].x, partial[1].y, partial[3].x);
    printf("open %d %d\n", (int)(sizeof open_pts / sizeof open_pts[0]), count_points(open_pts, 3));
    printf("table %d %s %d %d %d\n", (int)(sizeof table / sizeof table[0]), table[2].name, table[1].code,
           table[1].at.x, table[2].at.y);
    // The second element is written without inner braces and the third is omitted, so
    // lsegs[1].from.y is 5 and lsegs[2].weight is 0.
    segment lsegs[3] = { { { 1, 1 }, { 2, 2 }, 3 }, { 4, 5, 6, 7, 8 } };
    printf("local segs %d %d %d %d\n", lsegs[0].to.y, lsegs[1].from.y, lsegs[1].weight, lsegs[2].weight);
    poly lp = { 2, { { 1, 2 }, { 3 } } };
    printf("local poly %d %d %d\n", lp.n, count_points(lp.pts, 3), lp.pts[2].y);
    static point spts[2][2] = { { { 1, 2 }, { 3, 4 } }, { { 5, 6 } } };
    printf("2d %d %d %d\n", spts[0][1].x, spts[1][0].y, spts[1][1].x);
    int base = 7;
    // The values come from a run-time variable, yet the omitted ones are still zeroed: the points
    // are (7,8), (14,0) and (0,0).
    point dyn[3] = { { base, base + 1 }, { base * 2 } };
    printf("dynamic %d %d %d %d\n", dyn[0].x, dyn[0].y, dyn[1].x, dyn[2].y);
    point copyarr[2] = { a1, dyn[0] };
    printf("from objects %d %d\n", copyarr[0].y, copyarr[1].x);
    segment fromparts = { a1, a2, 9 };
    printf("from parts %d %d %d\n", fromparts.from.x, fromparts.to.y, fromparts.weight);

    /* Classes in unions. */
    colour col;
    col.word = 0x04030201;
    printf("colour %d %d %d %d\n", col.parts.r, col.parts.g, col.parts.b, col.parts.a);
    // Changes just the second byte, so on a little-endian target the word goes from 4030201 to
    // 4030901 in hex.
    col.parts.g = 9;
    printf("colour word %x\n", col.word);
    variant vs[2];
    vs[0].kind = 1;
    vs[0].u.p.x = 4;
    vs[0].u.p.y = 5;
    vs[1].kind = 2;
    vs[1].u.d = 2.5;
    printf("variant %d %d %d %.1f %d\n", (int)sizeof(variant), OFFSET(variant, u), vs[0].u.p.y, vs[1].u.d,
           OFFSET(variant, u.p.y));
    colour initcol = { { 1, 2, 3, 4 } };
    printf("union init %x\n", initcol.word);

    /* References to classes. */
    cell c1 = { 1, 0 }, c2 = { 2, &c1 };
    pick(c1, c2, true).v = 50;
    // With false this reaches c2, which goes from 2 to 7, and bump then makes it 10. The increment
    // through rc.next lands on c1, taking it from 50 to 51.
    pick(c1, c2, false).v += 5;
    bump(c2, 3);
    cell &rc = c2;
    rc.next->v++;
    printf("refs %d %d %d %d\n", c1.v, c2.v, read_ref(rc), read_ref(*rc.next));
    last_cell().v = 40;
    cell &mid = cells[2];
    printf("global refs %d %d %d\n", cells[3].v, mid.next->v, mid.next->next->v);
    // A reference to the pointer itself, so assigning to link redirects cells[1].next. From then
    // on cells 1, 3 and 2 form a loop, and a walk along next no longer ends at null.
    cell *&link = cells[1].next;
    link = &cells[3];
    printf("ref to pointer %d\n", cells[1].next->v);

    /* Classes returned by value. */
    small s1 = make_small('q');
    pair2 p2 = make_pair2(3, 4);
    big b1 = make_big(1);
    big b2 = twice_big(b1);
    printf("by value %c %d %d %d %d %.1f\n", s1.c, p2.a, p2.b, sum_big(b1), sum_big(b2), b2.d);
    printf("temporaries %d %d %c\n", make_pair2(5, 6).b, sum_big(make_big(3)), make_small('z').c);
    b1 = make_big(10);
    // Both arguments are read before p2 is overwritten, so this swaps its fields from 3, 4 to 4,
    // 3.
    p2 = make_pair2(p2.b, p2.a);
    printf("assigned %d %d %d\n", b1.v[8], p2.a, p2.b);

    /* Initialisers of classes with constructors; this. */
    num n1 = 4;
    num n2(3);
    num n3;
    num n4 = n1;
    num nl[2];
    printf("num %d %d %d %d %d %d\n", n1.v, n2.v, n3.v, n4.v, nums[2].v, nl[1].v);
    box x = { 2, 3 };
    box y = x.grow(1);
    box z = make_box(5);
    const box cb = { 7, 8 };
    printf("box %d %d %d %d %d %d\n", x.area(), y.area(), z.area(), cb.area(), x.self_size(), x.me().via_this());
    // The static box starts as 2 by 3, and the increment below makes it 3 by 3.
    static box sb = make_box(2);
    sb.w++;
    box e = {};
    box f = { 1 };
    printf("static %d %d empty %d %d %d %d\n", sb.w, sb.h, e.w, e.h, f.w, f.h);
    box barr[2] = { x, make_box(1) };
    // The call inside sizeof is not executed; just its type matters.
    printf("box array %d %d %d\n", barr[0].area(), barr[1].area(), (int)(sizeof(box) + sizeof x + sizeof(make_box(1))));

    printf("temporary member call %d\n", make_box(3).area());
    box ca = { 1, 2 }, cb2 = { 3, 4 }, cc = { 5, 6 };
    // Assignment groups from the right, so cb2 receives cc first and ca then receives the updated
    // cb2.
    ca = cb2 = cc;
    printf("chained %d %d\n", ca.w, cb2.h);
    printf("bits %d %d packed %d %d %d\n", (int)sizeof(bitsbox), OFFSET(bitsbox, d), (int)sizeof(packedbox),
           OFFSET(packedbox, b), OFFSET(packedbox, s));
    upper u1, u2;
    u1.b = 4;
    u1.d = 5;
    u2.b = 10;
    u2.d = 11;
    lower &lr = u1;
    // Copies just the base part of u1, whereas lr and lptr refer to the base part inside u1
    // itself.
    lower sliced = u1;
    lower *lptr = &u1;
    // Here side is 6, so chosen copies the base part of u1 and gives 4, while cl on the next line
    // refers to u2 and gives 10.
    lower chosen = side ? (lower)u1 : (lower)u2;
    const lower &cl = side ? u2 : u1;
    printf("bases %d %d %d %d %d %d %d\n", lr.get(), sliced.b, lptr->get(), take_lower(u1), u1.get(), chosen.b, cl.b);

    int local_target = 3;
    withref lw = { local_target, 1 };
    lw.r = 30;
    global_withref.r++;
    static withref sw = { ref_target, 4 };
    // The reference binds to a temporary that lives as long as fromvalue. It holds 31, because
    // local_target was already set to 30 through lw.r.
    constref fromvalue = { local_target + 1, 2 };
    dref ld = { dref_target, 'b' };
    // Writes dref_target, which global_dref.d also refers to, so both print 3.5.
    ld.d += 1.0;
    withref wrs[2] = { { ref_target, 1 }, { local_target, 2 } };
    printf("reference members %d %d %d %d %d %d %.1f %.1f %c %d\n", local_target, ref_target,
           &global_withref.r == &ref_target, &sw.r == &ref_target, fromvalue.k, global_withref.c, global_dref.d,
           ld.d, ld.c, &wrs[1].r == &local_target && &wrs[0].r == &ref_target);
    CHECK(sizeof(withref) == 8 && sizeof(dref) == 8);

    printf("first failure %d\n", first_failure);
    return first_failure;
}
