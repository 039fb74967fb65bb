/*
 * Applies operator functions to small structs and enumerations and prints the results, so the
 * output shows which function an expression reached. Several bodies do unusual arithmetic, such as
 * a postfix ++ that adds 100 where the prefix form adds 1, so a different overload choice would
 * change a printed number. Some objects carry their value from one group of statements in main to
 * the next, so moving a statement alters later lines. The class that reports copies and
 * destructions makes object lifetimes part of the output too.
 */
#define QVNOH
// Operator functions beyond tests/cpp/operators.cpp: several overloads of
// one operator (member and non-member mixed), operator functions found in
// the namespace of an operand's class, of a base class and through a
// using-directive, and the remaining operators as member and non-member
// functions (unary + - ~ ! *, / % >> > <= >=, the compound assignments,
// `,`, ++ and -- in both forms, | ^ & << *). Class results of operator
// functions with a destructor end with their full expression.
extern "C" int printf(const char *, ...);

// Copies and destructions print a line while the int constructor stays silent, so an extra
// temporary or a late destructor shows up in the output.
struct noisy {
    int v;
    noisy(int x) { v = x; }
    noisy(const noisy &o) { v = o.v; printf("copy %d\n", v); }
    ~noisy() { printf("drop %d\n", v); }
    noisy operator-() const { return noisy(-v); }
    // The factor 10 tells a conversion from a plain read of v. Because noisy(int) also exists, a
    // mixed expression such as n1 + 1 would be ambiguous between the class operator+ and the
    // built-in one; keep both operands noisy.
    operator int() const { return v * 10; }
};
static noisy operator+(const noisy &a, const noisy &b) { return noisy(a.v + b.v); }
static int seen(const noisy &n) { return n.v; }

// Both members return the object itself, so a chain of << keeps counting in the same n.
struct out {
    int n;
    out &operator<<(int v) { printf("[i%d]", v); n++; return *this; }
    out &operator<<(const char *s) { printf("[s%s]", s); n++; return *this; }
};
// For a double operand this exact match beats the member taking int, which would need a
// conversion; 3.5 therefore prints as [d3.5] and not as [i3].
out &operator<<(out &o, double d) { printf("[d%.1f]", d); o.n++; return o; }

namespace geo {
struct pt { int x, y; };
pt operator+(pt a, pt b) { pt r = { a.x + b.x, a.y + b.y }; return r; }
bool operator==(const pt &a, const pt &b) { return a.x == b.x && a.y == b.y; }
int operator*(const pt &a, const pt &b) { return a.x * b.x + a.y * b.y; }
}

namespace base_ns {
struct B { int v; };
// Reached by d - 3 although D lives in another namespace: argument-dependent lookup also searches
// the namespaces of base classes, and D converts to const B &, giving 10 - 3 = 7.
int operator-(const B &a, int k) { return a.v - k; }
}
namespace derived_ns {
struct D : base_ns::B { int w; };
}

namespace ops {
struct Q { int q; };
}
namespace helpers {
// Q belongs to ops, so argument-dependent lookup does not search helpers; the using-directive
// below is what makes this function visible in main.
int operator%(const ops::Q &a, int m) { return a.q % m; }
}
using namespace helpers;

struct num {
    int v;
    // Yields the absolute value, so +n on -12 gives 12 and differs from a unary plus that does
    // nothing.
    num operator+() const { num r = { v < 0 ? -v : v }; return r; }
    num operator-() const { num r = { -v }; return r; }
    num operator~() const { num r = { ~v }; return r; }
    bool operator!() const { return v == 0; }
    num operator/(const num &o) const { num r = { v / o.v }; return r; }
    num operator%(int m) const { num r = { v % m }; return r; }
    num operator>>(int k) const { num r = { v >> k }; return r; }
    bool operator>(const num &o) const { return v > o.v; }
    bool operator<=(const num &o) const { return v <= o.v; }
    bool operator>=(const num &o) const { return v >= o.v; }
    num &operator-=(int k) { v -= k; return *this; }
    num &operator/=(int k) { v /= k; return *this; }
    num &operator%=(int k) { v %= k; return *this; }
    num &operator&=(int k) { v &= k; return *this; }
    num &operator^=(int k) { v ^= k; return *this; }
    num &operator>>=(int k) { v >>= k; return *this; }
    // Uses both operands, so the result differs from the built-in comma, which would drop the left
    // one.
    int operator,(int k) const { return v * 1000 + k; }
};

// Non-member forms of the unary operators and of ++/--.
struct cnt { int n; };
cnt operator-(const cnt &c) { cnt r = { -c.n }; return r; }
bool operator!(const cnt &c) { return c.n == 0; }
cnt &operator++(cnt &c) { c.n += 1; return c; }
// The copy is taken before the addition and returned by value; the step of 100 separates this form
// from the prefix one.
cnt operator++(cnt &c, int) { cnt old = c; c.n += 100; return old; }
cnt &operator--(cnt &c) { c.n -= 1; return c; }
cnt operator--(cnt &c, int) { cnt old = c; c.n -= 100; return old; }
cnt &operator+=(cnt &c, int k) { c.n += k; return c; }
bool operator<(const cnt &a, const cnt &b) { return a.n < b.n; }
bool operator!=(const cnt &a, const cnt &b) { return a.n != b.n; }
int operator|(const cnt &a, int k) { return a.n | k; }
int operator^(int k, const cnt &a) { return a.n ^ k; }
int operator&(const cnt &a, const cnt &b) { return a.n & b.n; }
int operator<<(const cnt &a, int k) { return a.n << k; }
int operator*(const cnt &a, int k) { return a.n * k; }
int operator,(const cnt &a, const cnt &b) { return a.n * 10 + b.n; }
// Returning a reference lets *x1 += 10 write into x1.n. The binary operator* above is told apart
// by its number of parameters.
int &operator*(cnt &c) { return c.n; }
// Returns the difference and not a truth value, so 13 > 2 prints 11.
int operator>(const cnt &a, const cnt &b) { return a.n - b.n; }
cnt operator/(const cnt &a, int k) { cnt r = { a.n / k }; return r; }
cnt &operator>>=(cnt &c, int k) { c.n >>= k; return c; }
cnt &operator*=(cnt &c, int k) { c.n *= k; return c; }
cnt &operator%=(cnt &c, int k) { c.n %= k; return c; }

// Operator functions of enumerations, one in the enumeration's namespace.
enum color { red, green, blue };
// c + 1 uses the built-in addition on the promoted value; the cast is needed because an int does
// not convert back to an enumeration implicitly.
color operator++(color &c) { c = (color)(c + 1); return c; }
// The cast to int selects the built-in multiplication; without it c * k would call this function
// again without end.
int operator*(color c, int k) { return (int)c * k + 100; }
// The casts prevent this operator from calling itself. green | blue gives 3, which names no
// enumerator but fits the two bits the enumeration's values need.
color operator|(color a, color b) { return (color)((int)a | (int)b); }
namespace modes {
enum mode { off, on };
int operator~(mode m) { return m == on ? 10 : 20; }
}

// One non-member operator per class in one chain: each operand reaches its
// own by the exact class, a base or a converting constructor from another
// class.
struct ka { int v; };
struct kb { int v; };
// The constructor from ka makes a ka operand viable for the kc operator as well; its 1000 would
// show in the result if that route were taken.
struct kc { int v; kc(int x) : v(x) {} kc(const ka &a) : v(a.v + 1000) {} };
struct kd : ka { int w; };
int operator^(const ka &a, int k) { return a.v * 10 + k; }
int operator^(const kb &b, int k) { return b.v * 100 + k; }
int operator^(const kc &c, int k) { return c.v * 7 + k; }
// Classes whose copy constructors take their own class (ke also takes kf)
// in the same chain.
struct kf { int v; };
// Copying adds 1 and converting from kf adds 2000, so the value itself records how an object was
// made.
struct ke { int v; ke(int x) : v(x) {} ke(const ke &o) : v(o.v + 1) {} ke(const kf &f); };
ke::ke(const kf &f) : v(f.v + 2000) {}
struct kg { int v; kg(int x) : v(x) {} kg(const kg &o) : v(o.v) {} };
int operator^(const ke &e, int k) { return e.v * 3 + k; }
int operator^(const kg &g, int k) { return g.v * 5 + k; }

int main()
{
    out o = { 0 };
    o << 1 << "two" << 3.5 << 4;
    printf(" n=%d\n", o.n);

    geo::pt a = { 1, 2 }, b = { 3, 4 };
    geo::pt c = a + b;
    printf("ns %d %d %d %d\n", c.x, c.y, (int)(a == a), a * b);

    derived_ns::D d;
    d.v = 10;
    d.w = 0;
    printf("base ns %d\n", d - 3);

    ops::Q q = { 17 };
    printf("using %d\n", q % 5);

    num n = { -12 }, m = { 5 };
    printf("unary %d %d %d %d %d\n", (+n).v, (-n).v, (~m).v, (int)!n, (int)!m);
    // Integer division truncates toward zero, so -12 / 5 is -2, while the shift of -12 by one
    // gives -6.
    printf("bin %d %d %d\n", (n / m).v, (m % 3).v, (n >> 1).v);
    printf("cmp %d %d %d %d\n", (int)(m > n), (int)(m <= n), (int)(m >= m), (int)(n <= m));
    // The values run 4, 2, then 29 % 8 = 5, 14 & 7 = 6, 6 ^ 3 = 5 and 64 >> 2 = 16; the final 16
    // is the left operand of the comma test.
    m -= 1; printf("m %d ", m.v);
    m /= 2; printf("%d ", m.v);
    m.v = 29; m %= 8; printf("%d ", m.v);
    m.v = 14; m &= 7; printf("%d ", m.v);
    m ^= 3; printf("%d ", m.v);
    m.v = 64; m >>= 2; printf("%d\n", m.v);
    // The inner parentheses make this a comma operator and not two printf arguments: 16 * 1000 + 7
    // = 16007.
    printf("comma %d\n", (m, 7));

    cnt k = { 5 }, z = { 0 };
    cnt neg = -k;
    printf("nm unary %d %d %d\n", neg.n, (int)!k, (int)!z);
    ++k;
    cnt old = k++;
    // ++k made 6, so old is 6 and k is 106; the decrements below bring k to 105 and then 5, with
    // old 105.
    printf("nm inc %d %d\n", old.n, k.n);
    --k;
    old = k--;
    printf("nm dec %d %d\n", old.n, k.n);
    k += 7;
    printf("nm ops %d %d %d %d %d %d %d %d\n", k.n, (int)(z < k), (int)(z != k), k | 1, 6 ^ k,
           k & k, k << 2, k * 3);
    cnt x1 = { 3 }, x2 = { 4 };
    *x1 += 10;
    cnt x3 = x2 / 2;
    x2 >>= 1;
    // With x1 at 13 and x2 at 2 the comma gives 13 * 10 + 2 = 132.
    printf("nm more %d %d %d %d %d\n", (x1, x2), x1.n, (int)(x1 > x2), x3.n, x2.n);
    x1 *= 3;
    printf("nm mul %d ", x1.n);
    x1 %= 7;
    printf("%d\n", x1.n);
    color col = red;
    ++col;
    modes::mode md = modes::on;
    // No unary minus takes a color, so -col promotes to int and prints -1, while col * 3 does use
    // the overload and gives 103.
    printf("enums %d %d %d %d %d\n", (int)col, col * 3, (int)(green | blue), ~md, -col);
    ka ka1 = { 2 };
    kb kb1 = { 3 };
    kc kc1(4);
    kd kd1;
    kd1.v = 5;
    kd1.w = 0;
    // kd1 reaches the ka operator, since a derived-to-base conversion ranks above the converting
    // constructor of kc. The results are 21, 301, 29 and 51.
    printf("chain %d %d %d %d\n", ka1 ^ 1, kb1 ^ 1, kc1 ^ 1, kd1 ^ 1);
    ke ke1(6);
    kg kg1(8);
    ke ke2 = ke1;
    // The operators bind references, so ke1 stays 6 and gives 19; ke2 was copied once, holds 7 and
    // gives 7 * 3 + 3 = 24.
    printf("copies %d %d %d %d\n", ke1 ^ 1, kg1 ^ 1, ka1 ^ 2, ke2 ^ 3);

    {
        noisy n1(1), n2(2);
        printf("member of result %d\n", (n1 + n2).v);
        // Both temporaries live until the whole printf call ends, so the drops of 4 and then 3
        // follow the printed line.
        printf("argument %d\n", seen(n1 + n2 + n1));
        printf("unary %d\n", seen(-n2));
        printf("unary of result %d\n", seen(-(n1 + n2)));
        // Initialising an int goes through the conversion function, so the sum 3 arrives as 30.
        int total = n1 + n2;
        printf("converted %d\n", total);
        // kept outlives its statement; at the closing brace kept, n2 and n1 are dropped in that
        // order, printing 3, 2, 1.
        noisy kept = n1 + n2;
        printf("kept %d\n", kept.v);
    }
    return 0;
}
