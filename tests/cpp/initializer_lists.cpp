// Braced lists as std::initializer_list objects: constructors that take
// one (chosen over other constructors for a non-empty list, the default
// constructor for `{}`, an extra defaulted parameter), lists for by-value
// and const-reference parameters whose element type converts the
// elements, nested lists of aggregates, lists as results, in new, in
// member initializers and as elements of arrays; initializer_list objects
// declared from a list, with auto, empty, at file scope; range for over a list; `= {...}`
// through operator=(initializer_list), through a copy assignment from a
// temporary, and member by member; a class template built from a list;
// lists for a parameter whose initializer_list instance was only declared
// until that first call, inside a variadic call's arguments.
#include <initializer_list>
#include <stdio.h>

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct bag {
    int n, s;
    bag() : n(-9), s(0) {}
    bag(std::initializer_list<int> l, int scale = 1) : n(0), s(0)
    {
        for (int x : l) {
            n++;
            s += x * scale;
        }
    }
    bag(int a, int b) : n(-1), s(a * 100 + b) {}
    bag &operator=(std::initializer_list<int> l)
    {
        n = (int)l.size();
        s = 0;
        for (const int *p = l.begin(); p != l.end(); ++p)
            s += *p * 2;
        return *this;
    }
};

// Only the initializer_list constructor: `{}` gives it an empty list.
struct only_list {
    int n;
    only_list(std::initializer_list<double> l) : n((int)l.size() + 100) {}
};

struct point { int a, b; };
struct pair2 {
    int a, b;
    pair2(int x, int y) : a(x), b(y) {}
};
struct counted {
    int v, calls;
    counted() : v(0), calls(0) {}
    counted(int a, int b) : v(a + b), calls(0) {}
    counted &operator=(const counted &o)
    {
        v = o.v * 10;
        calls++;
        return *this;
    }
};

template<class T> struct vec {
    T d[8];
    int n;
    vec(std::initializer_list<T> l) : n(0)
    {
        for (const T *p = l.begin(); p != l.end() && n < 8; ++p)
            d[n++] = *p;
    }
    T sum() const
    {
        T s = 0;
        for (int i = 0; i < n; i++)
            s += d[i];
        return s;
    }
};

struct holder {
    bag m;
    pair2 q;
    holder() : m{4, 5, 6}, q{7, 8} {}
};

static double dsum(std::initializer_list<double> l)
{
    double s = 0;
    for (double x : l)
        s += x;
    return s;
}
static int csum(const std::initializer_list<int> &l)
{
    int s = 0;
    for (int x : l)
        s += x;
    return s;
}
static int psum(std::initializer_list<point> l)
{
    int s = 0;
    for (const point &p : l)
        s += p.a * p.b;
    return s;
}
static int words(std::initializer_list<const char *> l)
{
    int n = 0;
    for (const char *w : l)
        n = n * 10 + (w[0] - 'a' + 1);
    return n;
}
static bag made() { return {1, 2, 3, 4}; }

// Objects at file scope: the list's array outlives the start-up code.
static std::initializer_list<int> primes = {2, 3, 5, 7};
static std::initializer_list<double> halves = {0.5, 1.5};
static bag global_bag = {4, 5};

// E deduced from the list's elements (all of one type).
template<class E> E list_total(std::initializer_list<E> l)
{
    E t = E();
    for (const E *p = l.begin(); p != l.end(); ++p)
        t = t + *p;
    return t;
}
template<class E> int list_count(const std::initializer_list<E> &l, int extra) { return (int)l.size() + extra; }
template<class E> const E *list_first(std::initializer_list<E *> l) { return *l.begin(); }

// No other use of initializer_list<long> comes before the calls in main.
static long long_sum(std::initializer_list<long> l, int k)
{
    long s = 0;
    for (long x : l)
        s += x;
    return s * 10 + k;
}

int main()
{
    bag a{1, 2, 3};
    bag b{4, 5};
    bag b2(4, 5);
    bag e{};
    bag sc({1, 2}, 10);
    bag c = {7, 8};
    CHECK(a.n == 3 && a.s == 6 && b.n == 2 && b.s == 9 && b2.n == -1 && b2.s == 405);
    CHECK(e.n == -9 && sc.n == 2 && sc.s == 30 && c.n == 2 && c.s == 15);
    printf("ctors %d %d, %d %d, %d %d, %d, %d %d, %d %d\n", a.n, a.s, b.n, b.s, b2.n, b2.s, e.n, sc.n, sc.s, c.n, c.s);

    only_list o{};
    only_list o3{1, 2, 3};
    CHECK(o.n == 100 && o3.n == 103);
    printf("only list %d %d\n", o.n, o3.n);

    CHECK(dsum({1, 2, 3}) == 6 && dsum({0.5, 1}) == 1.5);
    CHECK(csum({4, 5}) == 9 && psum({{1, 2}, {3, 4}}) == 14 && words({"a", "b", "c"}) == 123);
    printf("params %g %g %d %d %d\n", dsum({1, 2, 3}), dsum({0.5, 1}), csum({4, 5}), psum({{1, 2}, {3, 4}}),
           words({"a", "b", "c"}));

    bag r = made();
    bag *h = new bag{9, 9, 9};
    holder w;
    bag arr[2] = {{1, 2, 3}, {4}};
    CHECK(r.n == 4 && r.s == 10 && h->n == 3 && h->s == 27 && w.m.n == 3 && w.m.s == 15 && w.q.b == 8);
    CHECK(arr[0].s == 6 && arr[1].n == 1 && arr[1].s == 4);
    printf("places %d %d, %d %d, %d %d %d %d, %d %d\n", r.n, r.s, h->n, h->s, w.m.n, w.m.s, w.q.a, w.q.b, arr[0].s,
           arr[1].s);
    delete h;

    std::initializer_list<double> dl = {1, 2.5};
    std::initializer_list<int> none;
    auto al = {3, 4, 5};
    int t = 0;
    for (int x : al)
        t = t * 10 + x;
    double ranged = 0;
    for (auto x : {1.5, 2.25})
        ranged += x;
    int chars = 0;
    for (char ch : {'x', 'y'})
        chars = chars * 1000 + ch;
    CHECK(dl.size() == 2 && *(dl.end() - 1) == 2.5 && none.size() == 0 && none.begin() == none.end());
    CHECK(al.size() == 3 && t == 345 && ranged == 3.75 && chars == 120121);
    printf("objects %d %g %d %d %d %g %d\n", (int)dl.size(), *dl.begin(), (int)none.size(), (int)al.size(), t, ranged,
           chars);
    int product = 1;
    for (int x : primes)
        product *= x;
    CHECK(product == 210 && halves.size() == 2 && halves.begin()[1] == 1.5 && global_bag.s == 9);
    printf("statics %d %d %g %d %d\n", (int)primes.size(), product, halves.begin()[1], global_bag.n, global_bag.s);

    a = {10, 20, 30, 40};
    counted g;
    g = {2, 3};
    pair2 pp = {5, 6};
    pp = {7, 8};
    point pt = {1, 2};
    pt = {3, 4};
    CHECK(a.n == 4 && a.s == 200 && g.v == 50 && g.calls == 1 && pp.a == 7 && pp.b == 8 && pt.a == 3 && pt.b == 4);
    printf("assigned %d %d, %d %d, %d %d, %d %d\n", a.n, a.s, g.v, g.calls, pp.a, pp.b, pt.a, pt.b);

    // Lists of capturing lambda objects: each element holds its closure.
    int k = 3, lambdaSum = 0;
    auto addK = [k](int x) { return x + k; };
    for (auto g : {addK, addK})
        lambdaSum += g(1);
    std::initializer_list<decltype(addK)> lambdas = {addK, addK, addK};
    for (auto &g : lambdas)
        lambdaSum += g(2);
    CHECK(lambdaSum == 23 && lambdas.size() == 3 && lambdas.begin()[2](5) == 8);
    printf("lambdas %d %d %d\n", lambdaSum, (int)lambdas.size(), lambdas.begin()[2](5));

    vec<double> vd{1.5, 2.5, 3.0};
    vec<int> vi = {1, 2, 3, 4, 5};
    CHECK(vd.n == 3 && vd.sum() == 7 && vi.n == 5 && vi.sum() == 15);
    printf("template %d %g %d %d\n", vd.n, vd.sum(), vi.n, vi.sum());

    const char *firstWord = list_first({"one", "two"});
    CHECK(list_total({1, 2, 3}) == 6 && list_total({1.5, 2.25}) == 3.75 && list_count({'a', 'b'}, 10) == 12);
    printf("deduced %d %g %d %d %s\n", list_total({1, 2, 3}), list_total({1.5, 2.25}),
           list_count({'a', 'b'}, 10), (int)list_total({'a'}), firstWord);

    printf("variadic %ld %ld %d\n", long_sum({3, 4}, 1), long_sum({5, 6}, 2), list_count({7L}, 5));

    printf("first failure %d\n", first_failure);
    return first_failure;
}
