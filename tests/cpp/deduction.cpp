#define QVNOH
// Template argument deduction for calls: parameters kept as declaration
// texts (template-ids over instances and over classes derived from them,
// arrays by reference with their bound, string literals, function
// pointers with their return and parameter types, member pointers of data
// and of functions, a pack deduced from a function type, with elements
// and without), a function passed through a pack to be called, plain T, T* and
// T& with the pointer levels left over, explicit arguments before deduced
// ones, defaults, packs with two elements, none and 128, a template that cannot
// be deduced losing silently against one that can, operator templates with
// one or both operands deduced, explicit specializations and instantiations
// whose arguments come from their declared types, a template found through
// its argument's namespace, addresses of instances, and a parenthesised
// template or overloaded name called (`(f)(1, 2)`, `(s.f)(1)`).
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(...) do { if (!(__VA_ARGS__) && !first_failure) first_failure = __LINE__; } while (0)

template<class T> struct box { T v; };
struct int_box : box<int> { int extra; };

template<class T> T open_box(box<T> b) { return b.v; }
template<class T> int box_size(const box<T> &) { return (int)sizeof(T); }

template<class T, int N> int bound(T (&)[N]) { return N; }
template<class T, int N> int elem_size(T (&)[N]) { return (int)sizeof(T); }
// A string literal bound to a reference to an array: the literal itself.
template<class T, int N> int last_char(T (&a)[N]) { return a[N - 2]; }
int second_char(const char (&a)[4]) { return a[1]; }

template<class R, class P> int signature(R (*)(P)) { return (int)(sizeof(R) * 10 + sizeof(P)); }
static int k(char c) { return c; }
static double dk(short s) { return s; }

template<class... A> int arity(void (*)(A...)) { return sizeof...(A); }
static void n0() {}
static void n2(int, char) {}
static int digits(int a, int b, int c) { return a * 100 + b * 10 + c; }
// Functions whose results are pointers, passed by value and by reference.
static int stored = 9;
static int *stored_at() { return &stored; }
template<class F> int read_through(F f) { return *f(); }
template<class F> int read_by_ref(F &f) { return *f(); }
template<class F> int read_by_const_ref(const F &f) { return *f() + 1; }
template<class F, class... A> int apply(F f, A... a) { return f(a...); }

struct S { int x; short y; int twice() { return 2 * x; } };
template<class T> int member_size(T S::*) { return (int)sizeof(T); }
template<class K> int call_member(int (K::*f)(), K &obj) { return (obj.*f)(); }

template<class T> int levels(T *) { return (int)sizeof(T); }
template<class T> int by_ref(T &r) { r = r + 1; return (int)sizeof(T); }

template<class To, class From> To cast_to(From f) { return (To)f; }
template<class T, class U = long long> int with_default(T) { return (int)sizeof(U); }

template<class... A> int count(A...) { return sizeof...(A); }
#define ONES8 1, 1, 1, 1, 1, 1, 1, 1
#define ONES64 ONES8, ONES8, ONES8, ONES8, ONES8, ONES8, ONES8, ONES8

template<class T> int pick(T, typename T::missing = 0) { return 1; }
static int pick(long) { return 2; }

template<class T> T triple(T v) { return 3 * v; }
int choose(int v) { return v; }
int choose(double) { return -1; }
struct Chooser {
    int k;
    template<class T> T add(T v) { return v + k; }
    int pick(int v) { return v; }
    double pick(double v) { return v * 2; }
};

namespace shapes {
struct square { int side; };
template<class T> int area(const T &t) { return t.side * t.side; }
}

template<class T> int kind(T) { return 1; }
template<> int kind(double) { return 2; }
template<> int kind<char>(char) { return 3; }
template<int N> int pow2() { return 2 * pow2<N - 1>(); }
template<> int pow2<0>() { return 1; }
template<class T> T *same(T *p, int) { return p; }
template int *same(int *, int);

template<class T> bool operator==(const box<T> &a, const box<T> &b) { return a.v == b.v; }
template<class T> box<T> operator+(const box<T> &a, T d) { box<T> r = { a.v + d }; return r; }
struct num { int n; };
template<class T> int operator-(T a, num b) { return (int)a - b.n; }

int main()
{
    box<int> bi = { 7 };
    box<double> bd = { 2.5 };
    int_box ib;
    ib.v = 11;
    ib.extra = 0;
    CHECK(open_box(bi) == 7 && open_box(bd) == 2.5 && open_box(ib) == 11);
    CHECK(box_size(bd) == 8 && box_size(ib) == 4);

    char s[10];
    CHECK(bound(s) == 10 && bound("abc") == 4 && elem_size(s) == 1);
    CHECK(last_char("abc") == 'c' && second_char("xyz") == 'y' && last_char("hello") == 'o');

    CHECK(signature(k) == 41 && signature(dk) == 82);
    CHECK(arity(n0) == 0 && arity(n2) == 2 && apply(digits, 1, 2, 3) == 123);
    int *(*to_stored)() = stored_at;
    CHECK(read_through(stored_at) == 9 && read_through(&stored_at) == 9 && read_by_ref(to_stored) == 9 &&
          read_by_ref(stored_at) == 9 && read_by_const_ref(stored_at) == 10 && apply(digits, 4, 5, 6) == 456);

    S obj = { 21, 0 };
    CHECK(member_size(&S::x) == 4 && member_size(&S::y) == 2 && call_member(&S::twice, obj) == 42);

    int i = 1;
    int *pi = &i;
    double d = 0.5;
    CHECK(levels(pi) == 4 && levels(&pi) == 4 && levels(&d) == 8);
    CHECK(by_ref(i) == 4 && i == 2 && by_ref(d) == 8 && d == 1.5);

    CHECK(cast_to<int>(3.9) == 3 && cast_to<char>(66) == 'B');
    CHECK(with_default(1) == 8 && with_default<char, short>('a') == 2 && with_default<char>('a') == 8);

    CHECK(count() == 0 && count(1, 'x') == 2 && count(1, 2.0, "three") == 3);
    CHECK(count(ONES64, ONES64) == 128);
    CHECK(pick(5) == 2);

    box<int> b1 = { 1 }, b2 = { 1 }, b3 = { 2 };
    box<int> b4 = b1 + 5;
    num three = { 3 };
    CHECK((b1 == b2) && !(b1 == b3) && b4.v == 6 && 10 - three == 7 && 2.5 - three == -1);

    CHECK((pow2<0>() + pow2<4>()) == 17);
    CHECK(kind(1) == 1 && kind(1.5) == 2 && kind('c') == 3 && kind<long>(2) == 1 && same(&i, 0) == &i);

    shapes::square sq = { 3 };
    CHECK(area(sq) == 9 && shapes::area(sq) == 9);

    int (*pt)(int) = triple<int>;
    double (*pd)(double) = triple<double>;
    CHECK(pt(5) == 15 && pd(0.5) == 1.5);
    CHECK((triple)(4) == 12 && ((triple))(0.5) == 1.5 && (triple<long>)(2) == 6 && (choose)(5) == 5 &&
          (choose)(0.5) == -1);
    Chooser ch;
    ch.k = 5;
    Chooser *pch = &ch;
    CHECK((ch.add)(1) == 6 && ((pch->add))(0.5) == 5.5 && (ch.pick)(3) == 3 && (pch->pick)(0.5) == 1.0);

    printf("deduction %d %d %d %d %d\n", open_box(ib), bound("hello"), arity(n2), count(1, 2, 3),
           pt(7));
    return first_failure;
}
