#define QVNOH
// Classes with bases: inherited data members and member functions, layout of
// single and multiple bases, conversions between derived and base pointers
// and references in both directions (null pointers stay null), members named
// through a base qualifier, hiding, protected members used by a derived
// class, members of private and protected bases used inside the classes, a base reached twice through different paths, and bases of classes
// nested several levels deep.
extern "C" int printf(const char *, ...);

#define OFFSET(T, m) ((int)(long)&((T *)0)->m)

struct point {
    int x, y;
    int sum() const { return x + y; }
    void move(int dx, int dy) { x += dx; y += dy; }
};

struct pixel : point {
    int colour;
    int weight() const { return sum() * colour; }
    void shift() { move(1, 2); colour++; }
};

struct small { char c; };
struct wide : small { int i; };

struct left_part { int a; int get_a() const { return a; } };
struct right_part { int b; int get_b() const { return b; } int twice() const { return b * 2; } };
struct both : left_part, right_part {
    double d;
    int total() const { return get_a() + get_b() + (int)d; }
};

struct empty_base { };
struct with_empty : empty_base { int v; };

class guarded {
protected:
    int secret;
public:
    void set(int s) { secret = s; }
};
class opener : public guarded {
public:
    int reveal() const { return secret * 10; }
};

struct named { int n; int id() const { return 1; } };
struct hides : named { int n; int id() const { return 2; } int base_id() const { return named::id(); } };

struct root { int r; };
struct via_one : root { int one; };
struct via_two : root { int two; };
struct joined : via_one, via_two { int j; };

class hidden_base { public: int hv; int hget() const { return hv; } };
class keeps_private : hidden_base {
public:
    void put(int v) { hv = v; }
    int take() const { return hget() + 1; }
};
class keeps_protected : protected hidden_base { public: void put(int v) { hv = v; } };
class below_protected : public keeps_protected { public: int peek() const { return hv * 3 + hget(); } };

struct level1 { int l1; int f1() const { return l1 + 100; } };
struct level2 : level1 { int l2; };
struct level3 : level2 { int l3; int all() const { return f1() + l2 + l3; } };

static int read_right(const right_part &r) { return r.b; }
static int read_left(left_part *p) { return p ? p->a : -1; }
static right_part *as_right(both *p) { return p; }
static both *as_both(right_part *p) { return (both *)p; }

// Never used: its constructor's tables name the implicit destructor of a
// base with a virtual base, which is then never made (no error for that).
struct UnusedVirtualRoot { virtual ~UnusedVirtualRoot() {} };
struct UnusedMiddle : virtual UnusedVirtualRoot { };
struct UnusedLeaf : UnusedMiddle { UnusedLeaf() {} };

int main()
{
    pixel px;
    px.x = 3; px.y = 4; px.colour = 2;
    printf("pixel sum %d weight %d\n", px.sum(), px.weight());
    px.shift();
    printf("pixel after shift %d %d %d\n", px.x, px.y, px.colour);
    point *pp = &px;
    printf("through base pointer %d same %d\n", pp->sum(), (void *)pp == (void *)&px);
    printf("sizes %d %d offset colour %d\n", (int)sizeof(point), (int)sizeof(pixel), OFFSET(pixel, colour));
    printf("wide size %d offset i %d\n", (int)sizeof(wide), OFFSET(wide, i));

    both bo;
    bo.a = 5; bo.b = 7; bo.d = 1.5;
    printf("both total %d twice %d size %d offsets %d %d %d\n", bo.total(), bo.twice(),
           (int)sizeof(both), OFFSET(both, a), OFFSET(both, b), OFFSET(both, d));
    right_part *rp = &bo;
    left_part *lp = &bo;
    printf("right at +%d left at +%d b %d a %d\n", (int)((char *)rp - (char *)&bo),
           (int)((char *)lp - (char *)&bo), rp->b, lp->a);
    both *back = (both *)rp;
    printf("back to derived %d total %d\n", back == &bo, back->total());
    printf("by reference %d by pointer %d\n", read_right(bo), read_left(&bo));

    right_part *assigned;
    assigned = &bo;
    printf("returned %d assigned %d round trip %d\n", as_right(&bo)->b, assigned->b,
           as_both(as_right(&bo)) == &bo);

    both *none = 0;
    right_part *rnone = none;
    both *dnone = (both *)rnone;
    printf("null stays null %d %d %d %d\n", rnone == 0, dnone == 0, read_left(none), as_right(none) == 0);

    with_empty we;
    we.v = 9;
    printf("empty base size %d v %d\n", (int)sizeof(with_empty), we.v);

    opener op;
    op.set(4);
    printf("protected through derived %d\n", op.reveal());

    hides h;
    h.n = 1;
    h.named::n = 2;
    printf("hiding %d %d %d %d\n", h.n, h.named::n, h.id(), h.base_id());

    joined jn;
    jn.via_one::r = 11;
    jn.via_two::r = 22;
    jn.one = 1; jn.two = 2; jn.j = 3;
    via_one *v1 = &jn;
    via_two *v2 = &jn;
    printf("two roots %d %d %d %d size %d\n", v1->r, v2->r, jn.via_one::r, jn.via_two::r, (int)sizeof(joined));

    keeps_private kp;
    kp.put(6);
    below_protected bp;
    bp.put(5);
    printf("non-public bases %d %d size %d\n", kp.take(), bp.peek(), (int)sizeof(keeps_private));

    level3 l;
    l.l1 = 1; l.l2 = 2; l.l3 = 3;
    level1 *top = &l;
    printf("three levels %d %d %d\n", l.all(), top->f1(), l.f1());
    return 0;
}
