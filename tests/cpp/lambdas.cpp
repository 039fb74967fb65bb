#define QVNOH
// Lambdas: called where they are written and through variables (and their
// copies), captures by value and by reference (explicit, default and mixed),
// mutable copies, return types deduced from the body or written, captureless
// lambdas passed as function pointers and as default arguments, gotos past
// objects in a lambda body, nested lambdas, lambda objects reached through
// references and pointers, `this` captured in member functions (and the
// class's names seen without it), lambdas that return capturing lambdas,
// and the same lambda text run many times; captureless lambdas as
// constructor arguments, in member initializers and for overloads; objects
// of captureless lambdas converted to pointers of the lambda's convention.
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct pair { int a; int b; };

static int apply(int (*f)(int), int v) { return f(v); }

// A static lambda object keeps the captures of its first initialisation.
static int first_base(int k)
{
    static auto plus_first = [k](int x) { return x + k; };
    return plus_first(1);
}

static int twice(int x) { return 2 * x; }

// Captureless lambdas for constructors' function-pointer parameters: the
// constructor is chosen before the lambda's target is known.
typedef int (*unary_fn)(int);
typedef int (*binary_fn)(int, int);
struct keeps {
    unary_fn f;
    keeps(unary_fn g) : f(g) {}
};
struct keeps_or {
    unary_fn f;
    double d;
    keeps_or(unary_fn g) : f(g), d(0) {}
    keeps_or(double x) : f(twice), d(x) {}
};
struct keeps_two {
    unary_fn a;
    binary_fn b;
    keeps_two(unary_fn x, binary_fn y) : a(x), b(y) {}
};
static int run_one(unary_fn f) { return f(10); }
static int run_one(binary_fn f) { return f(10, 20); }
static int run_one(double d) { return (int)d; }
struct chooser {
    int pick(unary_fn f) { return f(1); }
    int pick(binary_fn f) { return f(1, 2); }
};
// Lambdas in a constructor's member initializers, next to other members:
// class members built from lambdas, a function-pointer member, a braced
// list; lambdas in the members' own braced initializers; and a lambda
// stored in a member function.
struct built {
    int first;
    keeps k;
    keeps_two t;
    unary_fn raw;
    unary_fn later;
    keeps own{[](int v) { return v * 6; }};
    unary_fn ownRaw{[](int v) { return v - 6; }};
    int ownCount{[]() { return 11; }()};
    built()
        : first(5), k([](int v) { return v + 2; }),
          t{[](int v) { return v * 2; }, [](int a, int b) { return a * b; }},
          raw([](int v) { return -v; }), later(0) {}
    void set() { later = [](int v) -> int { return v + 30; }; }
};

// Lambdas in member functions capture `this`: explicitly, through a
// default capture that uses members, in nested lambdas, with calls of
// member functions and virtual functions of the object and its base.
struct tally_base {
    int bonus;
    virtual int kind() { return 1; }
    int doubled(int x) { return 2 * x + bonus; }
};

struct tally : tally_base {
    int total;
    int step;
    int kind() { return 7; }
    int run(int n)
    {
        auto add = [this](int v) { total += v * step; };
        for (int i = 1; i <= n; i++)
            add(i);
        auto by_value = [=]() { return total + step; };
        auto by_reference = [&](int d) { step += d; return this->step; };
        int s = by_reference(2);
        auto nested = [this, s]() { return [=]() { return total * 100 + s + kind(); }(); };
        auto calls = [this]() mutable { return doubled(step) + bonus + kind(); };
        auto unused = [=](int x) { return x + s; };
        return by_value() * 1000 + nested() + calls() + unused(0) - s;
    }
};

static int scaled_sum(int n, int factor)
{
    int total = 0;
    auto add = [&total, factor](int v) { total += v * factor; };
    for (int i = 1; i <= n; i++)
        add(i);
    return total;
}

// Lambdas as default arguments of function-pointer parameters.
static int apply_default(int v, int (*p)(int) = [](int x) { return x * 3; }) { return p(v); }
static double apply_double(double v, double (*p)(double) = [](double x) { return x / 2; })
{
    return p(v);
}

// A goto inside a lambda body leaves scopes that hold objects with
// destructors: they end before the jump, as in any function.
static int ended;
struct tracer {
    int id;
    tracer(int i) : id(i) {}
    ~tracer() { ended = ended * 10 + id; }
};

// Lambdas in member functions that capture no `this` still see the class's
// enumerators, types, static members and static member functions.
struct gauge {
    enum { scale = 3 };
    typedef int unit;
    static int made;
    static int twice(int x) { return 2 * x; }
    int run(int k) {
        auto f = [](int x) { unit u = x * scale; return twice(u) + made; };
        auto g = [k](int x) { return [k, x]() { return twice(k) + x * scale + made; }(); };
        int n = [=]() { return k + scale; }();
        return f(k) + g(1) + n;
    }
    static int still(int k) { return [k]() { return twice(k) + scale; }(); }
};
int gauge::made = 100;

// A static reference to a capturing lambda: its object lives on in static
// storage, made by the first call.
static int first_bound(int k)
{
    static const auto &plus_first = [k](int x) { return x + k; };
    return plus_first(2);
}

// Elements of an array of capturing lambda objects, reached through a
// pointer of the lambda's type.
template <class F> static int sum_calls(F *p, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++)
        s += p[i](i);
    return s;
}

static int goto_in_lambda(int stop)
{
    auto run = [stop](int n) {
        int steps = 0;
    again:
        {
            tracer t(steps + 1);
            steps++;
            if (steps < n)
                goto again;
            if (stop)
                goto out;
            tracer u(9);
        }
    out:
        return steps;
    };
    return run(3);
}

// Objects of captureless lambdas converted to function pointers of the
// lambda's convention (written before the lambda here; g++ has none): as
// arguments of functions and constructors, initialisers, array elements,
// return values, for an overload; double and struct results. A default
// lambda is stdcall: its objects convert to stdcall pointers, and for a
// plain pointer parameter or initialiser to an adapter of the pointer's
// convention.
#ifdef __GNUC__
#define LAMBDA_CDECL
#else
#define LAMBDA_CDECL cdecl
typedef int (stdcall *std_unary)(int);
static int take_std(std_unary f, int v) { return f(v); }
#endif
struct xy { int x, y; };
static int pick_pointer(unary_fn) { return 1; }
static int pick_pointer(double) { return 2; }
static double apply_double_pointer(double (*f)(double, int)) { return f(1.5, 3); }
static int apply_xy(xy (*f)(int)) { xy p = f(4); return p.x * 10 + p.y; }
static int apply_ref(int (*f)(int &)) { int a = 1; int r = f(a); return r * 100 + a; }
static unary_fn tripler()
{
    static auto l = LAMBDA_CDECL [](int v) { return v * 3; };
    return l;
}
// Default lambdas returned as plain pointers: their adapters.
static unary_fn quadrupler()
{
    auto l = [](int v) { return v * 4; };
    return l;
}
static double (*scaler())(double, int)
{
    static auto l = [](double a, int b) { return a * b + 0.25; };
    return l;
}

static void objects_as_pointers()
{
    auto lam = LAMBDA_CDECL [](int v) { return v + 1; };
    unary_fn fp = lam;
    keeps k(lam);
    keeps k2{lam};
    CHECK(lam(1) == 2 && apply(lam, 2) == 3 && fp(3) == 4 && k.f(4) == 5 && k2.f(5) == 6);
    CHECK(tripler()(6) == 18 && pick_pointer(lam) == 1);
    auto dl = LAMBDA_CDECL [](double a, int b) { return a * b; };
    double (*dp)(double, int) = dl;
    auto sl = LAMBDA_CDECL [](int a) { xy p = { a, a * 2 }; return p; };
    xy (*sf)(int) = sl;
    xy r = sf(4);
    CHECK(dp(1.5, 3) == 4.5 && r.x == 4 && r.y == 8);
    unary_fn arr[2] = { lam, fp };
    CHECK(arr[0](7) == 8 && arr[1](8) == 9);
    // A default lambda's object for plain pointer parameters (functions,
    // constructors, members, an overload) goes through an adapter that calls
    // the lambda: results of every kind, a reference parameter, and a static
    // local the adapter shares with the lambda.
    auto inc = [](int v) { return v + 1; };
    auto times = [](double a, int b) { return a * b; };
    auto make = [](int a) { xy p = { a, a * 2 }; return p; };
    auto set7 = [](int &a) { a = 7; return 3; };
    auto counts = [](int v) { static int calls; calls++; return v * 100 + calls; };
    CHECK(apply(inc, 2) == 3 && apply_double_pointer(times) == 4.5 && apply_xy(make) == 48);
    CHECK(apply_ref(set7) == 307);
    unary_fn fi = inc;
    double (*fd)(double, int) = times;
    xy (*fm)(int) = make;
    CHECK(fi(1) == 2 && fd(2.5, 2) == 5 && fm(3).y == 6);
    // Assigned (to variables, a member, an array element, as an operand)
    // and returned the same way.
    fi = nullptr;
    fi = inc;
    fd = nullptr;
    fd = times;
    xy (*fm2)(int);
    fm2 = make;
    keeps kf(fp);
    kf.f = inc;
    unary_fn fa[2] = { fp, fp };
    fa[1] = inc;
    CHECK(fi(2) == 3 && fd(1.5, 4) == 6 && fm2(5).y == 10 && kf.f(5) == 6 && fa[1](9) == 10);
    CHECK((fi = inc)(20) == 21 && quadrupler()(3) == 12 && scaler()(2.0, 3) == 6.25);
    keeps ki(inc);
    keeps ki2{inc};
    keeps *kn = new keeps(inc);
    CHECK(ki.f(4) == 5 && ki2.f(5) == 6 && kn->f(7) == 8 && pick_pointer(inc) == 1);
    delete kn;
    CHECK(counts(1) == 101 && apply(counts, 2) == 202 && counts(3) == 303 && apply(counts, 4) == 404);
#ifndef __GNUC__
    auto ls = [](int v) { return v + 10; };
    std_unary sp = ls;
    CHECK(ls(1) == 11 && take_std(ls, 2) == 12 && sp(3) == 13);
    // A cdecl lambda assigned to a stdcall pointer.
    auto lc = LAMBDA_CDECL [](int v) { return v + 20; };
    sp = lc;
    CHECK(sp(1) == 21 && take_std(sp, 2) == 22);
#endif
}

int main()
{
    // No captures.
    CHECK([](int x) { return x * 2; }(21) == 42);
    auto add = [](int a, int b) { return a + b; };
    CHECK(add(3, 4) == 7 && add(-1, 1) == 0);
    CHECK([]() { return 5; }() == 5);
    CHECK(apply([](int x) { return x + 1; }, 9) == 10);

    // By value: the copy is taken where the lambda is made.
    int k = 5;
    auto plus_k = [k](int x) { return x + k; };
    k = 100;
    CHECK(plus_k(1) == 6 && [k](int x) { return x + k; }(1) == 101);
    auto copy = plus_k;
    auto copy_of_copy = copy;
    CHECK(copy(2) == 7 && copy_of_copy(3) == 8);

    // Lambda objects reached through references, pointers and conditions,
    // and copies taken through them.
    auto &ref_to_plus = plus_k;
    decltype(plus_k) *to_plus = &copy;
    int pick = 0;
    CHECK(ref_to_plus(4) == 9 && (*to_plus)(5) == 10 && to_plus[0](1) == 6);
    CHECK((pick ? plus_k : copy)(2) == 7);
    auto through_ref = ref_to_plus;
    auto through_pointer = *to_plus;
    CHECK(through_ref(1) == 6 && through_pointer(2) == 7);
    CHECK(first_base(3) == 4 && first_base(8) == 4);
    // Lambda objects captured by other lambdas, by value and by reference,
    // and a mutable one changed through a reference.
    auto doubled = [plus_k](int x) { return plus_k(x) * 2; };
    auto tripled = [&plus_k](int x) { return plus_k(x) * 3; };
    auto both = [=](int x) { return plus_k(x) + doubled(x); };
    auto all = [&](int x) { return tripled(x) + both(x); };
    CHECK(doubled(1) == 12 && tripled(1) == 18 && both(1) == 18 && all(1) == 36);
    int calls = 0;
    auto bump = [calls]() mutable { return ++calls; };
    auto &ref_to_bump = bump;
    ref_to_bump();
    auto bump_again = [&ref_to_bump]() { return ref_to_bump(); };
    CHECK(bump_again() == 2 && bump() == 3 && calls == 0);
    // A lambda bound to a reference lives on in a lambda object of its own.
    const auto &bound = [k](int x) { return x + k; };
    auto &&bound_counter = [calls]() mutable { return ++calls; };
    bound_counter();
    const auto &bound_to_object = plus_k;
    CHECK(bound(1) == 101 && bound_counter() == 2 && bound_to_object(2) == 7);
    // Lambda objects as members of a local class: initialised, copied and
    // called through the object and inside a member function.
    int added = 0;
    auto add_to = [&added](int d) { added += d; return added; };
    struct holder {
        int before;
        decltype(plus_k) plus;
        decltype(add_to) add;
        int after;
        int both(int v) { return plus(v) + add(v); }
    };
    holder held = { 1, plus_k, add_to, 2 };
    holder held_copy = held;
    CHECK(held.both(10) == 25 && held_copy.plus(1) == 6 && held_copy.add(5) == 15 && added == 15 &&
          held_copy.before == 1 && held_copy.after == 2);

    // A cast to the lambda's own type is a copy: a mutable one counts apart.
    auto cast_copy = static_cast<decltype(plus_k)>(plus_k);
    CHECK(static_cast<decltype(plus_k)>(plus_k)(4) == 9 && cast_copy(6) == 11);
    CHECK(static_cast<decltype(bump)>(bump)() == 4 && static_cast<decltype(bump)>(bump)() == 4 &&
          bump() == 4);
    // A cast to a reference to the lambda's type is the object itself.
    CHECK(static_cast<decltype(plus_k) &>(plus_k)(5) == 10 &&
          static_cast<decltype(bump) &&>(bump)() == 5 && static_cast<decltype(bump) &>(bump)() == 6);
    CHECK(first_bound(3) == 5 && first_bound(9) == 5);
    // The functional form through a typedef name copies too, and so does a
    // function pointer's.
    typedef decltype(plus_k) plus_type;
    typedef decltype(bump) bump_type;
    typedef int (*int_fn)(int);
    auto plus_copy = plus_type(plus_k);
    auto decl_copy = decltype(plus_k)(plus_k);
    CHECK(decltype(plus_k)(plus_k)(1) == 6 && decl_copy(2) == 7);
    auto fn_copy = int_fn(twice);
    CHECK(plus_type(plus_k)(4) == 9 && plus_copy(5) == 10 && bump_type(bump)() == 7 && bump() == 7 &&
          int_fn(twice)(3) == 6 && fn_copy(4) == 8);
    // Arrays of lambda objects: indexed, through pointers, in range loops,
    // nested and as a member; a mutable element counts apart.
    {
        int q = 5, m = 10, counts = 0, s = 0;
        auto wide = [q, m](int x) { return x + q * m; };
        decltype(wide) row[3] = { wide, wide, wide };
        int i = 1;
        decltype(wide) *at = row;
        CHECK(row[0](1) == 51 && row[2](2) == 52 && row[i](5) == 55 && sizeof row / sizeof row[0] == 3);
        CHECK(at[1](1) == 51 && (*(at + 2))(0) == 50 && (at + 2) - at == 2 && sum_calls(row, 3) == 153);
        for (auto &g : row)
            s += g(1);
        for (decltype(wide) g : row)
            s += g(2);
        auto tick = [counts]() mutable { return ++counts; };
        decltype(tick) ticks[2] = { tick, tick };
        ticks[0]();
        ticks[0]();
        CHECK(s == 309 && ticks[0]() == 3 && ticks[1]() == 1 && tick() == 1);
        decltype(wide) grid[2][2] = { { wide, wide }, { wide, wide } };
        struct keeper { int before; decltype(wide) fs[2]; int after; };
        keeper kept = { 1, { wide, wide }, 2 };
        keeper kept_copy = kept;
        CHECK(grid[1][1](4) == 54 && kept_copy.fs[1](3) == 53 && kept_copy.before == 1 && kept_copy.after == 2);
        int (*plain[2])(int) = { twice, twice };
        for (auto g : plain)
            s += g(1);
        CHECK(s == 313);
    }
    int (*to_twice)(int) = twice;
    auto &ref_to_twice = to_twice;
    CHECK(ref_to_twice(5) == 10);

    tally t;
    t.bonus = 5;
    t.total = 0;
    t.step = 3;
    CHECK(t.run(4) == 38039 && t.total == 30 && t.step == 5);

    // By reference: changes go both ways.
    int r = 0;
    auto inc = [&r](int d) { r += d; };
    inc(3);
    inc(4);
    CHECK(r == 7);
    r = 10;
    inc(1);
    CHECK(r == 11);
    [&r]() { r *= 2; }();
    CHECK(r == 22);

    // Default captures take only what the body uses.
    int a = 1, b = 2, c = 3;
    auto by_ref = [&]() { a += 10; return a + b; };
    CHECK(by_ref() == 13 && a == 11);
    auto by_val = [=]() { return a * 100 + b * 10 + c; };
    a = 0;
    CHECK(by_val() == 1123);
    auto mixed = [=, &c](int x) { c = a + b + x; return c; };
    CHECK(mixed(5) == 7 && c == 7);
    auto other = [&, b](int x) { a = b + x; return a; };
    b = 50;
    CHECK(other(1) == 3 && a == 3);

    // A mutable copy lives in the lambda object.
    int n = 0;
    auto counter = [n]() mutable { n++; return n; };
    counter();
    counter();
    CHECK(counter() == 3 && n == 0);

    // Objects, pointers and parameters.
    pair p = { 4, 6 };
    auto area = [p]() { return p.a * p.b; };
    p.a = 0;
    CHECK(area() == 24);
    int values[4] = { 1, 2, 3, 4 };
    int *at = values;
    auto second = [at]() { return at[1]; };
    auto fill = [&values](int v) { for (int i = 0; i < 4; i++) values[i] = v + i; };
    fill(10);
    CHECK(second() == 11 && values[3] == 13);
    CHECK(scaled_sum(4, 3) == 30);

    // Return types deduced from the first return, or written after `->`.
    auto half = [](int x) { return x / 2.0; };
    CHECK(half(3) == 1.5 && *[&values](int i) { return &values[i]; }(2) == 12);
    auto ratio = [](int x, int y) -> double { return x; };
    double (*as_pointer)(int) = [](int x) -> double { return x / 4.0; };
    CHECK(ratio(1, 2) == 1.0 && as_pointer(3) == 0.75);
    CHECK([k](int x) -> char { return (char)(x + k); }(-35) == 'A');
    auto sign = [](int x) { if (x < 0) return -1; if (x > 0) return 1; return 0; };
    CHECK(sign(-4) == -1 && sign(0) == 0 && sign(8) == 1);

    // A lambda inside a lambda captures the outer one's captures.
    int outer_value = 4, seen = 0;
    int nested = [outer_value, &seen]() {
        return [outer_value, &seen]() { seen = 2; return outer_value * 10; }();
    }();
    CHECK(nested == 40 && seen == 2);
    auto layered = [&](int d) { return [=]() { return outer_value + seen + d; }(); };
    seen = 5;
    CHECK(layered(1) == 10);

    // One lambda text, run many times with a new copy each time.
    int sum = 0;
    for (int i = 0; i < 5; i++) {
        auto twice = [i]() { return i * 2; };
        sum += twice() + [&sum]() { return sum > 100; }();
    }
    CHECK(sum == 20);

    // Lambdas that return capturing lambdas: factories, kept and called
    // in place, objects returned by name, three levels, reference items.
    int base = 10, total = 0;
    auto adder = [](int k) { return [k](int x) { return x + k; }; };
    auto add3 = adder(3);
    auto add3b = add3;
    CHECK(add3(4) == 7 && add3b(5) == 8 && adder(5)(6) == 11);
    auto affine = [base](int k) { return [k, base](int x) { return x * k + base; }; };
    auto f7 = affine(7);
    base = 0;
    CHECK(f7(1) == 17 && f7(2) == 24 && affine(2)(3) == 16);
    auto named = [&base](int k) {
        auto g = [k, &base](int x) { return x - k + base; };
        return g;
    };
    base = 100;
    auto by_name = named(1);
    CHECK(by_name(1) == 100);
    base = 50;
    CHECK(by_name(2) == 51);
    auto curry = [](int a) { return [a](int b) { return [a, b](int c) { return a * 100 + b * 10 + c; }; }; };
    CHECK(curry(1)(2)(3) == 123);
    auto c45 = curry(4)(5);
    CHECK(c45(6) == 456 && c45(7) == 457);
    auto ticker = [](int start) { return [start]() mutable { return start++; }; };
    auto cnt = ticker(5);
    cnt();
    CHECK(cnt() == 6 && ticker(9)() == 9);
    int step = 3;
    auto from = [step]() { return [step](int x) { return x + step; }; };
    step = 0;
    CHECK(from()(1) == 4);
    auto sink = [&total](int w) { return [&total, w](int x) { total += x * w; }; };
    auto s2 = sink(2);
    s2(3);
    s2(4);
    sink(10)(1);
    CHECK(total == 24);

    gauge gg;
    CHECK(gg.run(2) == 224 && gauge::still(4) == 11);

    // Lambdas as constructor arguments and for overloaded functions.
    {
        keeps k1([](int v) { return v - 1; });
        keeps k2{[](int v) { return v * 2; }};
        keeps *k3 = new keeps([](int v) { return v * 3; });
        keeps k4 = keeps([](int v) { return v + 7; });
        keeps_or k5([](int v) { return v + 10; });
        keeps_two k6([](int v) { return v * 3; }, [](int a, int b) { return a - b; });
        keeps ks[2] = { keeps([](int v) { return v + 8; }), keeps([](int v) { return v + 9; }) };
        int kept = 4;
        CHECK(k1.f(5) == 4 && k2.f(5) == 10 && k3->f(5) == 15 && k4.f(5) == 12 && k5.f(5) == 15);
        CHECK(k6.a(4) == 12 && k6.b(9, 4) == 5 && ks[0].f(0) == 8 && ks[1].f(0) == 9 && kept == 4);
        delete k3;
        CHECK(run_one([](int v) { return v + 1; }) == 11 && run_one(2.5) == 2 &&
              run_one([](int a, int b) { return a * b; }) == 200);
        chooser ch;
        CHECK(ch.pick([](int v) { return v + 5; }) == 6 && ch.pick([](int a, int b) { return a + b + 5; }) == 8);
        built bt;
        bt.set();
        int later = bt.later(1);
        CHECK(bt.first == 5 && bt.k.f(1) == 3 && bt.t.a(4) == 8 && bt.t.b(3, 5) == 15 && bt.raw(8) == -8);
        CHECK(later == 31 && bt.first == 5);
        CHECK(bt.own.f(2) == 12 && bt.ownRaw(10) == 4 && bt.ownCount == 11);
    }

    // Defaults and gotos past objects.
    CHECK(apply_default(4) == 12 && apply_default(4, [](int x) { return x - 1; }) == 3);
    CHECK(apply_double(3) == 1.5);
    ended = 0;
    CHECK(goto_in_lambda(1) == 3 && ended == 123);
    ended = 0;
    CHECK(goto_in_lambda(0) == 3 && ended == 1293);

    // Without a parameter list: plain, default captures, listed captures,
    // called where written, nested.
    {
        int k = 5;
        auto none = [] { return 7; };
        auto byValue = [=] { return k + 1; };
        auto byRef = [&] { k += 2; };
        auto listed = [k] { return k * 3; };
        byRef();
        int nested = [&] { return [=] { return k * 10; }(); }();
        CHECK(none() == 7 && byValue() == 6 && k == 7 && listed() == 15 && nested == 70);
        CHECK([k] { return k - 1; }() == 6);
    }

    objects_as_pointers();
    printf("lambdas %d %d %d %d %d %d\n", r, a, c, values[0], sum, counter());
    printf("done %d\n", first_failure);
    return first_failure;
}
