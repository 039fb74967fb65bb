/*
 * Puts small inputs with known results through plain functions and classes and compares the
 * outcomes in main. A failing CHECK does not stop the run; it stores its line in first_failure,
 * which main prints and returns, so 0 means that no check failed. The checks are chained: a, b, j
 * and the counter object carry their changes forward, so adding or moving a step shifts later
 * expected values.
 */
#define QVNOH
// The C++ paths of the compiler that need no classes with bases, no
// templates and no constructors: namespaces and using, references, bool,
// auto, default arguments, member functions of plain classes, static and
// const members, static_assert, sizeof, alignof and decltype.
extern "C" int printf(const char *, ...);

static int first_failure;
// Only the first failure is kept, since a nonzero first_failure blocks later writes. The do/while
// (0) makes the macro a single statement, so it also fits under an unbraced if.
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

namespace geometry {
    int scale = 3;
    int area(int w, int h) { return w * h * scale; }
    namespace inner {
        int depth() { return 2; }
        int scale = 10;
    }
    // The qualifier selects the inner scale of 10 over geometry's own 3, giving 2 + 10 = 12.
    int deep() { return inner::depth() + inner::scale; }
}
namespace geometry {
    int perimeter(int w, int h) { return 2 * (w + h); }
}
namespace alias = geometry::inner;

int scale = 1;

struct counter {
    int value;
    int step;
    void bump() { value += step; }
    int get() const { return value; }
    void add(int n, int times = 2) { value += n * times; }
    static int created;
    static int twice(int x) { return 2 * x; }
    int next();
};
int counter::created = 5;
// Bumps before reading, so the caller gets the new value: 22 with step 3 returns 25.
int counter::next() { bump(); return value; }

struct point { int x, y; };

int sum_defaults(int a, int b = 10, int c = 100) { return a + b + c; }
void swap_ints(int &a, int &b) { int t = a; a = b; b = t; }
// Both arms are int lvalues, so the result refers to the caller's variable and the call can stand
// left of an assignment.
int &pick(int &a, int &b, bool first) { return first ? a : b; }
double half(double x) { return x / 2; }
// Functions whose results are pointers, for auto copies of their addresses.
static int held = 41;
static int *held_at() { return &held; }
typedef double (*halver)(double);
static halver pick_half() { return half; }
bool is_even(int n) { return n % 2 == 0; }
int overload_free(point p) { return p.x + p.y; }
int twice_of(decltype(scale) v) { return 2 * v; }

static_assert(sizeof(int) == 4, "int is 4 bytes");
static_assert(sizeof(point) == 8, "point is two ints");

int main()
{
    CHECK(geometry::area(2, 3) == 18);
    CHECK(geometry::deep() == 12);
    CHECK(geometry::perimeter(2, 3) == 10);
    CHECK(alias::depth() == 2 && alias::scale == 10);
    CHECK(::scale == 1 && geometry::scale == 3);
    {
        using namespace geometry;
        CHECK(perimeter(1, 1) == 4);
        // A bare scale would be ambiguous in this block, between the global one and geometry's.
        CHECK(inner::scale == 10);
    }
    {
        using geometry::area;
        CHECK(area(1, 1) == 3);
    }

    int a = 1, b = 2;
    swap_ints(a, b);
    CHECK(a == 2 && b == 1);
    pick(a, b, true) = 50;
    pick(a, b, false) += 7;
    CHECK(a == 50 && b == 8);
    int &r = a;
    r++;
    CHECK(a == 51);
    const int &cr = b;
    CHECK(cr == 8);

    bool t = true, f = false;
    CHECK(t && !f && sizeof(bool) == 1);
    CHECK(is_even(4) && !is_even(5));
    bool conv = 7;
    CHECK(conv == true && (int)conv == 1);
    CHECK((a < b) == false);

    auto i = 5;
    auto d = half(3);
    auto p = &a;
    CHECK(i + 1 == 6 && d == 1.5 && *p == 51);
    auto at = held_at;
    auto at2 = &held_at;
    auto picker = &pick_half;
    CHECK(*at() == 41 && at2() == &held && picker()(5) == 2.5);
    CHECK(sizeof(d) == 8 && sizeof(i) == 4);
    decltype(i) j = 9;
    decltype(d) e = 0.25;
    CHECK(j == 9 && e == 0.25 && sizeof(j) == 4 && sizeof(e) == 8);
    // r is declared as a reference, so decltype(r) is int & and the increment below takes a from
    // 51 to 52.
    decltype(r) alias_a = a;
    alias_a++;
    // The pointer is part of decltype(p), so p2 is an int * too, without a star of its own.
    decltype(p) p1 = &i, p2 = &j;
    decltype(i) *p3 = &j;
    // decltype(x)(v) casts v; a call after it applies to the cast value.
    CHECK(decltype(i)(2.75) == 2 && decltype(d)(i) / 2 == 2.5 && decltype(&half)(half)(3) == 1.5);
    CHECK(a == 52 && *p1 == 5 && *p2 == 9 && *p3 == 9 && sizeof(decltype(d)) == 8);
    CHECK(twice_of(j) == 18);
    typedef int &int_ref;
    int_ref ir = j;
    // Writes through to j, so this must follow the checks that expect j to be 9.
    ir = 11;
    CHECK(j == 11);

    CHECK(sum_defaults(1) == 111 && sum_defaults(1, 2) == 103 && sum_defaults(1, 2, 3) == 6);

    counter c = { 10, 3 };
    c.bump();
    CHECK(c.get() == 13);
    c.add(2);
    CHECK(c.value == 17);
    c.add(1, 5);
    CHECK(c.value == 22);
    CHECK(c.next() == 25);
    counter *pc = &c;
    pc->bump();
    CHECK(pc->get() == 28);
    CHECK(counter::created == 5 && counter::twice(21) == 42);
    counter::created++;
    CHECK(counter::created == 6);

    point pt = { 3, 4 };
    CHECK(overload_free(pt) == 7);
    CHECK(alignof(double) == 8 && alignof(point) == 4 && alignof(char) == 1);

    int nullcheck = 0;
    int *np = nullptr;
    if (!np)
        nullcheck = 1;
    CHECK(nullcheck == 1);

    // Three steps of 3 take c.value from 28 to the 37 printed at the end.
    for (int k = 0; k < 3; k++)
        c.bump();
    int total = 0;
    int arr[4] = { 1, 2, 3, 4 };
    for (int v : arr)
        total += v;
    CHECK(total == 10);
    printf("cxx %d %d %d %d %g %d %d\n", geometry::area(4, 5), a, b, c.value, d, counter::created, total);
    printf("done %d\n", first_failure);
    return first_failure;
}
