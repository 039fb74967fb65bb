#define QVNOH
// Lambdas through templates: captureless and capturing lambdas (by value,
// by reference, default captures, several items) passed to a function
// template's F, written in the call or held in a variable; two lambdas for
// two parameters; copies, references and pointers of an F inside the
// template; lambdas stored in members of a class template (member
// initializer, aggregate list), returned from function templates and
// member functions and called on the result at once.
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

template<class F> int call(F f) { return f(3); }
template<class F> int call_twice(F f, int x) { return f(x) + f(x + 1); }
template<class F, class G> int compose(F f, G g, int v) { return f(g(v)); }
template<class F> int copied(F f)
{
    F g = f;
    F h(f);
    return g(1) * 100 + h(2);
}
template<class F> int through(F f)
{
    F &r = f;
    const F &c = f;
    F *p = &f;
    return r(3) + c(4) + (*p)(5);
}
template<class F> F same(F f) { return f; }
template<class F> int call_ref(F &f) { return f(1); }
template<class F> int call_const_ref(const F &f) { return f(2); }
template<class F> F copy_of(const F &f) { return f; }
template<class F> int copies_of(const F &f) { F g = f; F h(f); return g(1) + h(2); }
template<class F> int forwarded(F &&f) { F g = f; return g(3); }

template<class F> struct holder {
    F fn;
    int bias;
    holder(F f, int b) : fn(f), bias(b) {}
    int run(int v) { return fn(v) + bias; }
    F get() { return fn; }
};
template<class F> struct plain_box {
    F fn;
    int scale;
    int run(int v) { return fn(v) * scale; }
};
template<class F> plain_box<F> boxed(F f, int s)
{
    plain_box<F> b = { f, s };
    return b;
}

static int twice(int x) { return 2 * x; }

int main()
{
    int k = 10, m = 2;
    char c = 'a';
    double d = 1.5;
    int a1 = call([](int x) { return x * 2; });
    int a2 = call([k](int x) { return x + k; });
    int a3 = call([&k](int x) { k++; return x + k; });
    int a4 = call_twice([=](int x) { return x * k + c; }, 2);
    int a5 = call([&](int x) { m += x; return m; });
    int a6 = call([k, c, d](int x) { return (int)(x + k + c + d * 2); });
    int a7 = call(twice);
    CHECK(a1 == 6 && a2 == 13 && a3 == 14 && k == 11 && a4 == 2 * 'a' + 55 && a5 == 5 && m == 5);
    CHECK(a6 == 3 + 11 + 'a' + 3 && a7 == 6);
    printf("calls %d %d %d %d %d %d %d, k %d m %d\n", a1, a2, a3, a4, a5, a6, a7, k, m);

    auto f = [k](int x) { return x - k; };
    auto g = [&m](int x) { return x * m; };
    int b1 = call(f), b2 = call(g), b3 = compose(f, g, 4), b4 = compose(g, f, 4);
    int b5 = compose([m](int x) { return x * m; }, [k](int x) { return x - k; }, 30);
    CHECK(b1 == -8 && b2 == 15 && b3 == 9 && b4 == -35 && b5 == 95);
    printf("objects %d %d %d %d %d\n", b1, b2, b3, b4, b5);

    int c1 = copied(f), c2 = through(f), c3 = through(g);
    auto s = same(g);
    m = 3;
    int c4 = s(2), c5 = same(f)(20);
    CHECK(c1 == -1009 && c2 == -21 && c3 == 60 && c4 == 6 && c5 == 9);
    printf("inside %d %d %d, returned %d %d\n", c1, c2, c3, c4, c5);

    // An F bound by reference: a lambda object or a function pointer is F
    // itself, not its function type.
    int (*to_twice)(int) = twice;
    auto plain = [](int x) { return x + 7; };
    auto counter = [k](int d) mutable { return k += d; };
    int r1 = call_ref(f), r2 = call_const_ref(g), r3 = call_ref(plain), r4 = call_ref(to_twice);
    int r5 = call_const_ref(to_twice), r6 = copy_of(f)(1), r7 = copy_of(to_twice)(4);
    auto kept = copy_of(g);
    CHECK(copies_of(f) == -19 && forwarded(f) == -8 && forwarded(to_twice) == 6);
    call_ref(counter);
    call_ref(counter);
    CHECK(r1 == -10 && r2 == 6 && r3 == 8 && r4 == 2 && r5 == 4 && r6 == -10 && r7 == 8 && kept(3) == 9 &&
          counter(1) == 14);
    printf("by reference %d %d %d %d %d %d %d\n", r1, r2, r3, r4, r5, r6, r7);

    holder<decltype(f)> h(f, 100);
    auto b = boxed(g, 10);
    auto fromGet = h.get();
    CHECK(h.run(5) == 94 && h.get()(1) == -10 && fromGet(11) == 0 && b.run(2) == 60 && b.fn(1) == 3);
    printf("members %d %d %d %d %d\n", h.run(5), h.get()(1), fromGet(11), b.run(2), b.fn(1));

    printf("first failure %d\n", first_failure);
    return first_failure;
}
