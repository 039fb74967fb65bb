/*
 * Builds small objects, changes them through member calls, pointers, references and copies, and
 * checks after each group that only the intended object changed. State carries over from check to
 * check: c, s, a, b and the static instance count are reused, so the order of the steps in main
 * matters. A failed CHECK records its line once and the run goes on; main ends by printing a
 * summary of the final values and returning that line, or 0.
 */
#define QVNOH
// Member functions of classes without bases: in-class and out-of-class
// definitions, const members, static members, this, nested classes, enums
// and unions in classes, member arrays and bit fields, objects passed and
// returned by value, calls through pointers and references, namespaces with
// classes, default arguments of members, range-for and auto.
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

// Its size is 24 bytes with a 4-byte int: value and step take 8 and the four history slots 16. The
// static members add nothing to an object.
struct counter {
    int value;
    int step;
    static int instances;
    // Must come before history, which uses it as its array bound, and before TWICE, which is
    // computed from it.
    static const int LIMIT = 4;
    static const int TWICE = LIMIT * 2;
    int history[LIMIT];
    void bump() { value += step; }
    void bump_by(int n, int times = 1) { for (int i = 0; i < times; i++) value += n; }
    int get() const { return value; }
    int twice() const { return get() * 2; }
    counter *self() { return this; }
    // Returning the object itself by reference lets calls chain on it: 19 becomes 25 after adding
    // 1, 2 and 3. A returned copy would take the later additions instead.
    counter &add(int n) { value += n; return *this; }
    counter scaled(int k) const { counter c = *this; c.value *= k; return c; }
    bool same_as(const counter &o) const { return value == o.value && step == o.step; }
    static int made() { return instances; }
    // The count rises per call, even when the result is discarded. The short braced list leaves
    // history all zeros.
    static counter make(int v) { instances++; counter c = { v, 1 }; return c; }
    int sum_history() const;
    void record(int at);
};
int counter::instances = 0;
int counter::sum_history() const
{
    int s = 0;
    for (int i = 0; i < LIMIT; i++)
        s += history[i];
    return s;
}
// The index wraps, so writing 0 to 5 in turn leaves 4, 5, 2, 3 in the slots. A negative at would
// give a negative index, because % keeps its sign.
void counter::record(int at) { history[at % LIMIT] = this->value; }

class account {
    int balance;
    int fee() const { return balance > 100 ? 1 : 2; }
public:
    void open(int amount) { balance = amount; }
    // The fee depends on the balance before the deduction: 150 pays 1 and leaves 149, while 50
    // pays 2 and leaves 48. Exactly 100 also pays 2. There is no constructor, so open must run
    // first.
    int charge() { balance -= fee(); return balance; }
    int current() const { return balance; }
};

struct shape {
    enum kind { CIRCLE, SQUARE = 5, TRIANGLE };
    kind k;
    struct size {
        int w, h;
        int area() const { return w * h; }
        int perimeter() const;
        // A nested class has no built-in link to the enclosing object, so this pointer has to be
        // set by hand. Copying a size copies the pointer, and the copy still refers to the first
        // shape.
        shape *owner;
    } box;
    // An anonymous union: as_int and bytes are named directly on the shape and share the same four
    // bytes.
    union {
        int as_int;
        unsigned char bytes[4];
    };
    union number { int i; float f; } n;
    unsigned visible : 1;
    unsigned layer : 4;
    // Holds -32 to 31 where a plain int bit field is signed, which the check with -5 relies on.
    // The unsigned layer holds 0 to 15.
    int depth : 6;
    kind next() const { return k == CIRCLE ? SQUARE : TRIANGLE; }
};
int shape::size::perimeter() const { return 2 * (w + h); }

namespace geo {
    struct point {
        int x, y;
        int dot(point o) const { return x * o.x + y * o.y; }
        point moved(int dx, int dy = 0) const;
    };
    // The default for dy belongs to the declaration in the class and must not be repeated here.
    point point::moved(int dx, int dy) const { point p = { x + dx, y + dy }; return p; }
    namespace inner {
        struct tag { int id; int code() const { return id * 10 + 1; } };
    }
    int manhattan(const point &a, const point &b);
}
int geo::manhattan(const point &a, const point &b)
{
    int dx = a.x - b.x, dy = a.y - b.y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

struct node {
    int value;
    node *next;
    // The recursion ends at a null next, so the chain must not loop back on itself.
    int length() const { return 1 + (next ? next->length() : 0); }
    int total() const { return value + (next ? next->total() : 0); }
};

/* Members used in the class before their declaration. */
struct ahead {
    int first() const { return later() + tail; }
    int later() const { return 5; }
    static int s_first() { return s_later() * 2; }
    static int s_later() { return 21; }
    int tail;
};

void push_apart(geo::point &a, geo::point &b) { a.x--; b.x++; }
int by_value(counter c) { c.value = 1000; return c.value; }
counter grown(counter c, int n) { c.value += n; return c; }

int main()
{
    counter c = { 10, 3 };
    c.bump();
    CHECK(c.get() == 13 && c.twice() == 26);
    c.bump_by(2);
    c.bump_by(1, 4);
    CHECK(c.value == 19);
    c.add(1).add(2).add(3);
    CHECK(c.value == 25);
    CHECK(c.self() == &c && c.self()->get() == 25);
    counter d = c.scaled(2);
    CHECK(d.value == 50 && c.value == 25 && d.step == 3);
    CHECK(!c.same_as(d) && c.same_as(c));
    counter *pc = &c;
    pc->bump();
    counter &rc = c;
    rc.bump();
    CHECK(c.value == 31 && pc->twice() == 62 && rc.get() == 31);
    const counter &cc = c;
    CHECK(cc.get() == 31);
    for (int i = 0; i < 6; i++) {
        c.value = i;
        c.record(i);
    }
    CHECK(c.history[0] == 4 && c.history[3] == 3 && c.sum_history() == 4 + 5 + 2 + 3);
    CHECK(counter::LIMIT == 4 && counter::TWICE == 8 && sizeof(c.history) == 16);
    counter m = counter::make(7);
    // The result is dropped on purpose to show that the call still counts, making instances 2.
    counter::make(8);
    CHECK(m.value == 7 && m.step == 1 && counter::made() == 2 && counter::instances == 2);
    CHECK(by_value(m) == 1000 && m.value == 7);
    CHECK(grown(m, 5).value == 12 && m.value == 7);
    CHECK(sizeof(counter) == 24);

    account acc;
    acc.open(150);
    CHECK(acc.charge() == 149 && acc.current() == 149);
    acc.open(50);
    CHECK(acc.charge() == 48);

    shape s;
    s.k = shape::CIRCLE;
    CHECK(s.next() == shape::SQUARE && shape::TRIANGLE == 6);
    shape::kind k = s.next();
    CHECK(k == 5);
    s.k = shape::TRIANGLE;
    CHECK(s.next() == shape::TRIANGLE);
    s.box.w = 3;
    s.box.h = 4;
    s.box.owner = &s;
    CHECK(s.box.area() == 12 && s.box.perimeter() == 14 && s.box.owner->box.w == 3);
    shape::size z = s.box;
    z.w = 10;
    CHECK(z.area() == 40 && s.box.area() == 12);
    s.as_int = 0x01020304;
    // Expects the lowest byte first in memory, so this holds on little-endian targets only.
    CHECK(s.bytes[0] == 4 && s.bytes[3] == 1);
    s.n.f = 1.0f;
    CHECK(s.n.i == 0x3F800000);
    s.visible = 1;
    s.layer = 9;
    s.depth = -5;
    CHECK(s.visible == 1 && s.layer == 9 && s.depth == -5);
    s.layer++;
    CHECK(s.layer == 10 && s.visible == 1);

    geo::point a = { 1, 2 }, b = { 3, 4 };
    CHECK(a.dot(b) == 11);
    geo::point e = a.moved(5);
    geo::point f = a.moved(5, 6);
    CHECK(e.x == 6 && e.y == 2 && f.y == 8);
    CHECK(geo::manhattan(a, b) == 4);
    push_apart(a, b);
    CHECK(a.x == 0 && b.x == 4);
    geo::inner::tag t = { 4 };
    CHECK(t.code() == 41);
    using geo::point;
    point g = { 9, 9 };
    CHECK(g.moved(1).x == 10);

    ahead h;
    h.tail = 3;
    CHECK(h.first() == 8 && ahead::s_first() == 42);

    // Built from the tail backwards, since each node needs the address of one already declared.
    node n3 = { 3, 0 }, n2 = { 2, &n3 }, n1 = { 1, &n2 };
    CHECK(n1.length() == 3 && n1.total() == 6 && n1.next->next->value == 3);

    int values[5] = { 1, 2, 3, 4, 5 };
    int plain = 0, after = 0;
    for (int v : values)
        plain += v;
    // The reference makes the change reach the array, so the next loop sums 45 instead of 15.
    for (auto &v : values)
        v *= 3;
    for (const auto &v : values)
        after += v;
    CHECK(plain == 15 && after == 45 && values[4] == 15);
    geo::point path[3] = { { 1, 0 }, { 0, 2 }, { 3, 3 } };
    int dots = 0;
    for (geo::point p : path)
        dots += p.dot(p);
    // Runs after dots is summed, so the total of 23 still reflects the old y values.
    for (geo::point &p : path)
        p.y++;
    CHECK(dots == 1 + 4 + 18 && path[0].y == 1 && path[2].y == 4);
    counter many[2] = { { 1, 1 }, { 2, 2 } };
    for (counter &x : many)
        x.bump();
    CHECK(many[0].value == 2 && many[1].value == 4);

    auto *pa = &a;
    auto &ra = a;
    const auto &ca = b;
    // Plain auto makes a separate point, so the writes to a through pa and ra leave it alone, and
    // copy.x = -1 does not reach a.
    auto copy = a;
    pa->y = 20;
    ra.x = 30;
    copy.x = -1;
    CHECK(a.x == 30 && a.y == 20 && ca.x == 4 && copy.x == -1);
    auto total = n1.total();
    auto half = total / 4.0;
    CHECK(sizeof(total) == 4 && half == 1.5);

    printf("members %d %d %d %d %d %d\n", c.value, d.value, counter::made(), s.box.area(), a.dot(b),
           after);
    printf("done %d\n", first_failure);
    return first_failure;
}
