#define QVNOH
// Friends: a friend function and a friend class reach private members, a
// friend declared before or after the function itself, operator functions
// reading private members, and friend records taking no room in objects;
// friends with a trailing return type, defined in the class or outside.
// Friends defined in the class: found by name and by their argument's
// namespace, operator friends, a friend of a nested class, a friend body
// that names the class's static members without qualifier, a friend defined
// in the class after a declaration at namespace scope.
extern "C" int printf(const char *, ...);

struct box;
int early(const box &b);

class box {
    int secret;
    friend int early(const box &b);
    friend int late(const box &b);
    friend class opener;
public:
    void set(int v) { secret = v; }
};
int early(const box &b) { return b.secret + 1; }
int late(const box &b) { return b.secret + 2; }

class opener {
public:
    int open(box &b) { return b.secret * 2; }
    void reset(box &b) { b.secret = 0; }
};

class money {
    int cents;
public:
    void set(int c) { cents = c; }
    friend int cents_of(const money &m);
};
int operator+(const money &a, const money &b) { return cents_of(a) + cents_of(b); }
int cents_of(const money &m) { return m.cents; }

class roomy { friend class opener; friend int early(const box &); int x; char c; };

struct tally;
int tally_of(const tally &t);
struct tally {
    int n;
    friend int tally_of(const tally &t) { return t.n + 1; }
    friend int doubled(tally t);
};
int doubled(tally t) { return t.n * 2; }

namespace geo {
struct pt {
    void set(int a, int b) { x = a; y = b; }
    friend int manhattan(const pt &p) { return (p.x < 0 ? -p.x : p.x) + (p.y < 0 ? -p.y : p.y); }
    friend bool operator==(const pt &a, const pt &b) { return a.x == b.x && a.y == b.y; }
private:
    int x, y;
};
}

class counter {
    int n;
    static int made;
public:
    counter() : n(0) { made++; }
    friend void bump(counter &c, int by) { c.n += by * scale(); }
    friend int value(const counter &c) { return c.n + made * 1000; }
    static int scale() { return 10; }
    class part {
        int w;
    public:
        part() : w(7) {}
        friend int weight(const part &p) { return p.w; }
    };
};
int counter::made = 0;

class trailing {
    int x;
public:
    trailing(int v) : x(v) {}
    friend auto tr_value(const trailing &a) -> int { return a.x; }
    friend auto tr_pointer(const trailing &a) -> const int * { return &a.x; }
    friend auto tr_outside(const trailing &a) -> double;
    /* grouped declarators: a function returning a function pointer */
    friend int (*tr_pick(const trailing &a))(int);
    friend int (*tr_inside(const trailing &a))(int) { return a.x > 2 ? tr_twice : 0; }
    static int tr_twice(int v) { return 2 * v; }
};
auto tr_outside(const trailing &a) -> double { return a.x * 0.5; }
int (*tr_pick(const trailing &a))(int) { return a.x ? trailing::tr_twice : 0; }

int main()
{
    trailing tr(4);
    printf("trailing %d %d %g\n", tr_value(tr), *tr_pointer(tr), tr_outside(tr));
    printf("grouped %d %d\n", tr_pick(tr)(5), tr_inside(tr)(6));
    box b;
    b.set(20);
    opener o;
    printf("friends %d %d %d\n", early(b), late(b), o.open(b));
    o.reset(b);
    printf("reset %d\n", early(b));
    money m, n;
    m.set(150);
    n.set(75);
    printf("money %d\n", m + n);
    printf("sizes %d %d %d\n", (int)sizeof(box), (int)sizeof(money), (int)sizeof(roomy));
    geo::pt p, q, r;
    p.set(3, -4);
    q.set(3, -4);
    r.set(1, 1);
    printf("defined %d %d %d\n", manhattan(p), p == q, p == r);
    tally ta;
    ta.n = 4;
    printf("declared before %d %d\n", tally_of(ta), doubled(ta));
    printf("declared before %d\n", doubled(ta) + tally_of(ta));
    counter c1, c2;
    bump(c1, 2);
    bump(c1, 1);
    counter::part w;
    printf("counter %d %d %d\n", value(c1), value(c2), weight(w));
    return 0;
}
