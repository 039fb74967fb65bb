#define QVNOH
// Friends: a friend function and a friend class reach private members, a
// friend declared before or after the function itself, operator functions
// reading private members, and friend records taking no room in objects.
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

int main()
{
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
    return 0;
}
