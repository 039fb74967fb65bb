// Braced temporaries `T{...}` as expressions: aggregates (empty, partial,
// nested), classes with constructors (`T{}`, `T{args}`, overloads, an
// initializer_list constructor), template instances, qualified and typedef
// names, as arguments (of a declaration's constructor too), results,
// initializers, member calls, default arguments, member initializers,
// file-scope objects and in templates; scalars `int{}`, `T{x}` and a
// trailing comma; `{...}` for reference parameters (the temporary lives to
// the end of the full expression), for declared references (as long as the
// reference), and in `return {...}` of classes and scalars; `{}` and `{x}`
// for scalar and pointer parameters and the choice among overloads (a
// scalar or an initializer_list before a class, an aggregate with room for
// the list); constant members `m{x}`; function parameter packs expanded in
// lists (`T{a...}`, arrays of values and of classes, patterns, elements
// around the expansion, an empty pack).
#include <initializer_list>
#include <stdio.h>

// Zero means no CHECK has failed so far. Otherwise this holds the line of the earliest failing
// CHECK, which main prints and returns.
static int first_failure;
// The condition is evaluated even after a failure, so calls inside it still run. The do-while
// wrapper makes the macro one statement that takes its own semicolon.
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct P { int x, y; };
struct R { P p; int z; int arr[2]; };
struct Q {
    int a;
    Q() : a(-1) {}
    Q(int v) : a(v) {}
    // Packs both arguments into decimal digits, so Q{3, 4} gives 34 and the result shows which
    // constructor ran and in what argument order.
    Q(int v, int w) : a(v * 10 + w) {}
    int twice() const { return a * 2; }
};
// The member w records the chosen constructor: Ov{1} gives 1, Ov{1.5} gives 2 and Ov{1, 2} gives
// 3.
struct Ov { int w; Ov(int) : w(1) {} Ov(double) : w(2) {} Ov(int, int) : w(3) {} };
struct Dflt { int v; Dflt(int a = 42) : v(a) {} };
struct T {
    int v;
    // This constructor must stay non-explicit, because {k}, {5} and return {9} use it through
    // copy-list-initialization. Its output and the destructor's make object lifetimes visible.
    T(int a) : v(a) { printf("T%d ", v); }
    ~T() { printf("~T%d ", v); }
};
struct bag {
    int n, s;
    bag() : n(-9), s(0) {}
    // Braces with elements prefer this constructor to the one taking two ints, so bag{4, 5}.n is 2
    // and not -1. Empty braces pick the default constructor instead, leaving n at -9.
    bag(std::initializer_list<int> l) : n(0), s(0) { for (int x : l) { n++; s += x; } }
    bag(int a, int b) : n(-1), s(a * 100 + b) {}
};
struct Vc { int k; Vc(int a) : k(a) {} virtual int f() const { return k + 200; } };
template<class U> struct X { U a, b; U sum() const { return a + b; } };
namespace N {
struct Pair { int a, b; };
template<class U> struct Z { U a; U twice() const { return a + a; } };
}
typedef P PT;
enum Col { red, green = 5 };
typedef char *CP;

static int psum(P p) { return p.x + p.y; }
static int pref(const P &p) { return p.x * 10 + p.y; }
static int qval(Q q) { return q.a; }
static int qref(const Q &q) { return q.a; }
// Puts the count in the thousands and the sum below it: bag{1, 2, 3} gives 3006 and bag{} gives
// -9000.
static int bags(bag b) { return b.n * 1000 + b.s; }
static P make(int k) { return P{k, k + 1}; }
static int with_default(P p = P{4, 5}) { return p.x * 10 + p.y; }
template<class U> U pass(U u) { return u; }
// Empty braces value-initialize, so int and double give zero and P gets zero members, while Q runs
// its default constructor and gives a == -1.
template<class U> U zero() { return U{}; }
struct H { P m; Q q; H() : m(P{1, 2}), q(Q{3}) {} };
static P file_p = P{3, 4};
static int file_i = int{5};
static Q file_q = Q{6};
// For v == 3 this adds 3, 2 and 3 to get 8. The long operand makes the sum long, and the return
// converts it back to int.
static int scalar(int v) { return int{v} + long{2} + int{v,}; }

struct Consts { const int n{3}; static const int m{5}; int k; };
struct User {
    int s;
    User(Q q, const P &p) : s(q.a + p.x * 100) {}
    int m(const Q &q, P p) const { return s + q.a + p.y * 1000; }
};

// For {1} the int overload wins, since reaching P would take a user-defined conversion. For {1, 2}
// an int cannot hold two elements, so P is chosen.
static int pick(int) { return 1; }
static int pick(P) { return 2; }
static int pick_list(std::initializer_list<int>) { return 3; }
static int pick_list(P) { return 4; }
struct Three { int a, b, c; };
// Three elements are too many for P, so {1, 2, 3} leaves Three as the viable overload and gives 8.
static int pick_size(P) { return 7; }
static int pick_size(Three) { return 8; }
// Empty braces turn directly into a null pointer, which ranks ahead of building a P, so
// pick_ptr({}) gives 5.
static int pick_ptr(int *) { return 5; }
static int pick_ptr(P) { return 6; }
static int scalar_ref(const int &r) { return r * 3; }
static int null_ptr(const int *p) { return p == 0; }
static double scalar_args(double d, Col c) { return d + c; }

// A temporary bound to a declared reference lives as long as the reference
// (one of T(...) too).
static int bound_lifetimes(int k)
{
    const T &a = {k};
    const T &e = T(k + 10);
    // The return value is computed before the two temporaries are destroyed. With k == 2 it is 2 *
    // 10 + 12 = 32, and then 12 and 2 are destroyed in that order.
    if (k == 2)
        return a.v * 10 + e.v;
    for (int i = 0; i < 2; i++) {
        // The reference is scoped to the loop body, so the temporary made in one pass is destroyed
        // before the next pass makes its own: T5, <5>, ~T5, then T6, <6>, ~T6.
        const T &x{i + 5};
        printf("<%d> ", x.v);
    }
    return a.v;
}

static int tref(const T &t) { return t.v; }
static int two_refs(const T &a, const T &b) { return a.v * 10 + b.v; }
static Q ret_q() { return {1, 2}; }
static P ret_p() { return {}; }
static T ret_t() { return {9}; }
static int ret_i() { return {5}; }
static double ret_d() { return {2}; }
static int *ret_null() { return {}; }
template<class U> U ret_zero() { return {}; }

// The pack fills the braces of whatever type U is: members in order for P or X<short>, constructor
// arguments for Q, so make_from<Q>(1, 2).a is 12.
template<class U, class... A> U make_from(A... a) { return U{a...}; }
template<class... A> int doubled_sum(A... a)
{
    // The pattern is applied to each argument before the list is built: 1, 2, 3 become 2, 4, 6,
    // with sum 12. An empty pack would leave the array without a size.
    int arr[] = {(a * 2)...};
    int s = 0;
    for (int v : arr)
        s += v;
    return s;
}
template<class... A> double converted_sum(A... a)
{
    double arr[] = {a...};
    double s = 0;
    for (double v : arr)
        s += v;
    return s;
}
template<class... A> int framed(A... a)
{
    // The space before the dots matters, because 1... would be read as a single preprocessing
    // number. For framed(1, 2) the array is 100, 2, 3, 200.
    int arr[] = {100, a + 1 ..., 200};
    int s = 0;
    for (int v : arr)
        s = s * 3 + v;
    return s * 10 + (int)(sizeof arr / sizeof arr[0]);
}
template<class... A> int counted(A... a)
{
    // The leading zero keeps the array non-empty for an empty pack, so counted() is 1 and
    // counted(4, 5) is 3.
    int arr[] = {0, a...};
    return (int)(sizeof arr / sizeof arr[0]);
}
template<class... A> int in_member(A... a)
{
    // The pack fills the nested P, so it may hold at most two values. For 3, 4 the result is 349,
    // and arr is zeroed because the list omits it.
    R r = {{a...}, 9};
    return r.p.x * 100 + r.p.y * 10 + r.z;
}
static int list_sum(std::initializer_list<int> l)
{
    int s = 0;
    for (int v : l)
        s = s * 10 + v;
    return s;
}
template<class... A> int through_lists(A... a)
{
    P p{a...};
    // The array behind this list lives as long as l does, so reading its size later is valid.
    std::initializer_list<int> l = {a...};
    int r = 0;
    for (int v : {a...})
        r += v;
    // For 3, 4 the parts are 34 * 1000, 4 * 100, 2 * 10 and the sum 7, giving 34427. A wrong
    // expansion therefore shows up in its own digits.
    return list_sum({a...}) * 1000 + p.y * 100 + (int)l.size() * 10 + r;
}
template<class... A> int constructed(A... a)
{
    // Each int converts to a Q through the one-argument constructor. The return reads arr[2], so
    // at least three arguments are needed; 5, 6, 7 give 57.
    Q arr[] = {a...};
    return arr[0].a * 10 + arr[2].a;
}

int main()
{
    P z = P{};
    P one = P{7};
    R r = R{{1, 2}, 3, {4, 5}};
    CHECK(z.x == 0 && z.y == 0 && one.x == 7 && one.y == 0 && r.p.y == 2 && r.arr[1] == 5);
    printf("aggregates %d %d %d %d %d %d %d %d %d\n", z.x, z.y, one.x, one.y, r.p.x, r.p.y, r.z,
           r.arr[0], r.arr[1]);
    printf("members %d %d %d %d\n", R{{6, 7}, 8}.p.y, R{}.arr[1], P{1, 2}.x == 1 ? P{3, 4}.y : 0,
           N::Pair{3, 4}.b + PT{5, 6}.x);

    CHECK(psum(P{3, 4}) == 7 && pref(P{8, 9}) == 89 && make(1).y == 2 && pref(pass(P{2, 3})) == 23);
    printf("arguments %d %d %d %d %d\n", psum(P{3, 4}), pref(P{8, 9}), make(1).x, make(1).y,
           pref(pass(P{2, 3})));

    printf("classes %d %d %d %d %d %d\n", qval(Q{}), qval(Q{3}), qval(Q{3, 4}), qref(Q{7}),
           Q{8}.twice(), Dflt{}.v);
    printf("overloads %d %d %d %d\n", Ov{1}.w, Ov{1.5}.w, Ov{1, 2}.w, Vc{2}.f());
    printf("lists %d %d %d %d %d\n", bags(bag{1, 2, 3}), bags(bag{}), bag{4, 5}.n, bag{4}.s,
           (int)std::initializer_list<int>{1, 2, 3}.size());
    // Both temporaries last until the whole printf statement ends, so their destructor output
    // follows the text. The next printf then closes that line.
    printf("destroyed %d\n", T{6}.v + T{7}.v);
    printf("\n");

    CHECK(qref({3, 4}) == 34 && pref({3, 4}) == 34 && qref({}) == -1);
    printf("references %d %d %d\n", qref({3, 4}), pref({3, 4}), qref({}));
    CHECK(pick({1, 2}) == 2 && pick({1}) == 1 && pick_list({1, 2}) == 3 && pick_ptr({}) == 5);
    printf("overloaded %d %d %d %d %d\n", pick({1, 2}), pick({1}), pick_list({1, 2}), pick_ptr({}),
           pick_size({1, 2, 3}));
    printf("scalar arguments %d %d %d %g\n", scalar_ref({5}), null_ptr({}), null_ptr({nullptr}),
           scalar_args({2}, {green}));
    // The temporary outlives the printf call, so ~T5 appears after the newline, at the start of
    // the next output line.
    printf("| %d\n", tref({5}));
    printf("| %d\n", two_refs({1}, {2}));
    CHECK(ret_q().a == 12 && ret_p().y == 0 && ret_i() == 5 && ret_d() == 2 && ret_null() == 0);
    printf("returns %d %d %d %g %d %d %d\n", ret_q().a, ret_p().y, ret_i(), ret_d(), ret_null() == 0,
           ret_zero<int>(), ret_zero<Q>().a);
    printf("| %d\n", ret_t().v);
    User u(Q{1}, {2, 3});
    User u2({4, 5}, P{6, 7});
    // The values are 1 + 2 * 100 = 201 and 45 + 6 * 100 = 645. The member call adds 2 and 4 * 1000
    // to 201, giving 4203.
    CHECK(u.s == 201 && u2.s == 645 && u.m({2}, {3, 4}) == 4203);
    printf("constructor arguments %d %d %d\n", u.s, u2.s, u.m({2}, {3, 4}));
    const P &bound = {1, 2};
    const Q &bound_q{3, 4};
    P &&bound_r = {5, 6};
    CHECK(bound.y == 2 && bound_q.a == 34 && bound_r.x == 5);
    printf("bound references %d %d %d\n", bound.y, bound_q.a, bound_r.x);
    printf("| %d\n", bound_lifetimes(1));
    printf("| %d\n", bound_lifetimes(2));
    Consts consts;
    int sized[Consts::m];
    CHECK(consts.n == 3 && Consts::m == 5 && sizeof sized == 5 * sizeof(int));
    printf("constants %d %d %d\n", consts.n, Consts::m, (int)(sizeof sized / sizeof sized[0]));

    auto xd = X<double>{1.5, 2};
    // The second pair of parentheses is required, because the preprocessor would otherwise split
    // the argument at the commas inside the braces and template arguments.
    CHECK((X<int>{1, 2}.sum() == 3 && xd.sum() == 3.5 && N::Z<int>{21}.twice() == 42));
    printf("templates %d %g %d %g\n", X<int>{1, 2}.sum(), xd.sum(), N::Z<int>{21}.twice(),
           N::Z<double>{1.25}.twice());
    printf("zero %d %g %d %d\n", zero<int>(), zero<double>(), zero<P>().y, zero<Q>().a);

    H h;
    P arr[2] = {P{1, 1}, P{2, 2}};
    P assigned;
    assigned = P{11, 12};
    auto lam = [](int k) { return P{k, k * 2}; };
    CHECK(h.m.y == 2 && h.q.a == 3 && with_default() == 45 && arr[1].y == 2 && assigned.y == 12);
    printf("places %d %d %d %d %d %d %d %d %d\n", h.m.x, h.m.y, h.q.a, with_default(),
           with_default(P{6, 7}), arr[1].y, assigned.x, assigned.y, lam(6).y);
    printf("file scope %d %d %d %d\n", file_p.x, file_p.y, file_i, file_q.a);

    auto four = int{4};
    char c = char{'x'};
    CHECK(int{} == 0 && int{5} == 5 && four == 4 && scalar(3) == 8 && CP{} == 0);
    printf("scalars %d %d %g %d %c %d %d %d %d\n", int{}, int{5}, double{}, four, c, (int)unsigned{3},
           Col{}, CP{} == 0, scalar(3));

    P made = make_from<P>(8, 9);
    // The casts make the pack deduce as short, so the values enter X<short> without narrowing.
    X<short> xs = make_from<X<short>>((short)1, (short)2);
    CHECK(made.y == 9 && xs.b == 2 && make_from<Q>(5).a == 5 && make_from<Q>(1, 2).a == 12);
    printf("pack temporaries %d %d %d %d %d %d\n", made.x, made.y, xs.a, xs.b, make_from<Q>(5).a,
           make_from<Q>(1, 2).a);
    CHECK(doubled_sum(1, 2, 3) == 12 && converted_sum(1, 2.5f, 3L) == 6.5 && counted() == 1);
    printf("pack lists %d %g %d %d %d %d %d\n", doubled_sum(1, 2, 3), converted_sum(1, 2.5f, 3L),
           framed(1, 2), counted(), counted(4, 5), in_member(3, 4), constructed(5, 6, 7));
    printf("pack initializer lists %d\n", through_lists(3, 4));

    printf("first failure %d\n", first_failure);
    return first_failure;
}
