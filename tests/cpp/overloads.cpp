/*
 * Calls overload sets whose members return a name or a distinct number, and prints what came back,
 * so the output records the candidate that was chosen. Two of the results are also checked by a
 * macro that remembers the first failing line, which main prints and returns; 0 means both checks
 * held. The remaining results are visible only in the printed text. A few calls change their
 * object first, so the order of the statements in main matters.
 */
#define QVNOH
// Overloaded free functions and member functions of classes without bases:
// arithmetic promotions and conversions, pointers, references and const,
// class arguments, default arguments, variadic candidates, const member
// functions called on const and non-const objects, overloads in namespaces,
// the address of an overloaded function taken for a pointer type, overloads
// named by a using-declaration and found through the arguments' namespace.
extern "C" int printf(const char *, ...);

static int first_failure;
// Only the first failure is kept, as later ones find first_failure already set. The do/while
// wrapper makes the macro a single statement that takes a semicolon.
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

const char *num(int) { return "int"; }
const char *num(double) { return "double"; }
// A char or short still selects the int version, because promotion to int ranks above conversion
// to long long or double.
const char *num(long long) { return "long long"; }

const char *fp(float) { return "float"; }
const char *fp(double) { return "double"; }

const char *uns(unsigned) { return "unsigned"; }
// A char promotes to int, which beats its conversion to unsigned.
const char *uns(int) { return "int"; }

const char *ptr(int *) { return "int*"; }
// Takes object pointers with no closer candidate: a double * converts to void * but not to int *.
const char *ptr(void *) { return "void*"; }
const char *ptr(const char *) { return "const char*"; }

const char *cptr(char *) { return "char*"; }
const char *cptr(const char *) { return "const char*"; }

const char *ref(int &) { return "int&"; }
// Accepts const objects and temporaries such as i + 1, neither of which can bind to int &.
const char *ref(const int &) { return "const int&"; }

const char *truth(bool) { return "bool"; }
const char *truth(int) { return "int"; }

struct point { int x, y; };
struct size { int w, h; };

const char *shape(point p) { return p.x > 0 ? "point+" : "point"; }
const char *shape(size s) { return s.w > 0 ? "size+" : "size"; }
const char *shape(const point *) { return "point*"; }
// Changes the caller's object: after shape(p, 5), p.x has gone from 1 to 6.
const char *shape(point &p, int k) { p.x += k; return "point&,int"; }

int count_args() { return 0; }
int count_args(int) { return 1; }
int count_args(int, int) { return 2; }
int count_args(int, int, int) { return 3; }

int defaults(int a) { return a; }
// b has no default, so a call with one argument fits only the function above; two arguments give 1
// + 2 + 100 = 103.
int defaults(int a, int b, int c = 100) { return a + b + c; }

int va(int a, ...) { return 1000 + a; }
// Wins for two ints because an ellipsis match ranks last. One argument or three reach the variadic
// form, which adds 1000 to a and ignores the rest.
int va(int a, int b) { return a + b; }

namespace shapes {
    int area(int side) { return side * side; }
    int area(int w, int h) { return w * h; }
    double area(double r) { return 3.0 * r * r; }
}

struct accumulator {
    int total;
    void add(int n) { total += n; }
    void add(double d) { total += (int)(d * 10); }
    // Adds 100 per character before the terminator, so "xy" adds 200. s must point to a terminated
    // string.
    void add(const char *s) { while (*s++) total += 100; }
    void add(int a, int b) { total += a * b; }
    // The extra 1 reveals which get ran: non-const access yields total + 1, const access total.
    int get() { return total + 1; }
    int get() const { return total; }
    const char *kind(int) const { return "int const"; }
    const char *kind(char) const { return "char const"; }
    // Inside a const member the object is const, so get() resolves to the const version;
    // probe_mutable reaches the other one.
    int probe() const { return get(); }
    int probe_mutable() { return get(); }
    static int twice(int n) { return 2 * n; }
    static double twice(double d) { return 2 * d; }
};

enum color { red, green = 5 };
// An enumerator prefers its own type over promotion to int, so this version serves plain integers
// such as 1.
const char *en(int) { return "int"; }
const char *en(color) { return "color"; }
const char *en(double) { return "double"; }

const char *chars(char) { return "char"; }
const char *chars(unsigned char) { return "unsigned char"; }
const char *chars(int) { return "int"; }

const char *lng(long) { return "long"; }
const char *lng(int) { return "int"; }
const char *lng(double) { return "double"; }

const char *obj(point &) { return "point&"; }
const char *obj(const point &) { return "const point&"; }

const char *np(int *) { return "int*"; }
const char *np(int) { return "int"; }

// Declared first, defined after their use.
int later(int a);
// Both definitions stand after main, so these declarations are what overload resolution there
// works from.
int later(double d);

struct vec {
    int x, y;
    int dot(const vec &o) const { return x * o.x + y * o.y; }
    int dot(int k) const { return (x + y) * k; }
    vec &scale(int k) { x *= k; y *= k; return *this; }
    // Each product is truncated toward zero when stored. The reference result allows
    // a.scale(2).scale(1.5) to act on a itself.
    vec &scale(double k) { x = (int)(x * k); y = (int)(y * k); return *this; }
    // Combines both dot overloads: for {3, 4} this is 7 * 2 + 25 = 39.
    int inside() { return dot(2) + dot(*this); }
};

namespace named { int choose(int) { return 1; } int choose(double) { return 2; } }
using named::choose;
namespace ns {
    struct tag { int v; };
    int get(tag t) { return t.v; }
    int get(tag t, int k) { return t.v * k; }
}

// Passing the overloaded name triple selects its one-int version from this parameter's type; a
// function name does not convert to int, so the other apply is not viable.
int apply(int (*f)(int), int v) { return f(v); }
int apply(int v, int w) { return v - w; }
int triple(int v) { return 3 * v; }
int triple(int a, int b) { return 3 * (a + b); }

int main(void)
{
    char c = 'a';
    short s = 2;
    float f = 1.5f;
    long long ll = 5;
    unsigned u = 7;
    printf("num: %s %s %s %s %s %s\n", num(c), num(s), num(f), num(ll), num(3), num(2.0));
    // The float argument matches exactly, whereas 2.5 is already a double.
    printf("fp: %s %s\n", fp(f), fp(2.5));
    printf("uns: %s %s %s\n", uns(u), uns(1), uns(c));

    int i = 4;
    const int ci = 5;
    char buf[4] = "ab";
    double d = 0;
    printf("ptr: %s %s %s %s\n", ptr(&i), ptr(&d), ptr("lit"), ptr((void *)0));
    printf("cptr: %s %s\n", cptr(buf), cptr("x"));
    printf("ref: %s %s %s\n", ref(i), ref(ci), ref(i + 1));
    // The second argument is an int even though it is chosen by a condition, so it selects the int
    // version.
    printf("truth: %s %s\n", truth(true), truth(i > 3 ? 1 : 0));

    point p = {1, 2};
    size z = {0, 3};
    printf("shape: %s %s %s\n", shape(p), shape(z), shape(&p));
    const char *moved = shape(p, 5);
    printf("shape: %s %d\n", moved, p.x);
    printf("count: %d %d %d %d\n", count_args(), count_args(1), count_args(1, 2), count_args(1, 2, 3));
    printf("defaults: %d %d %d\n", defaults(1), defaults(1, 2), defaults(1, 2, 3));
    printf("va: %d %d %d\n", va(1, 2), va(1), va(1, 2, 3));
    printf("area: %d %d %g\n", shapes::area(3), shapes::area(2, 5), shapes::area(1.0));

    accumulator acc = {0};
    acc.add(3);
    acc.add(0.5);
    acc.add("xy");
    acc.add(2, 4);
    const accumulator &cacc = acc;
    printf("acc: %d %d %d %d %d\n", acc.total, acc.get(), cacc.get(), acc.probe(), acc.probe_mutable());
    printf("kind: %s %s %d %g\n", acc.kind(1), acc.kind('q'), accumulator::twice(4),
           accumulator::twice(1.25));

    // The pointer type picks the overload, with or without the &: one int here, two ints on the
    // next line.
    int (*pick)(int) = triple;
    int (*pick2)(int, int) = &triple;
    printf("address: %d %d %d %d\n", pick(2), pick2(1, 2), apply(triple, 5), apply(9, 5));

    color col = green;
    unsigned char uc = 1;
    long lv = 3;
    const point cp = {3, 4};
    printf("enum: %s %s %s %s\n", en(col), en(red), en(1), en(1.0f));
    // The short and the bool both promote to int, so neither reaches a character version.
    printf("chars: %s %s %s %s\n", chars('x'), chars(uc), chars(s), chars(true));
    printf("long: %s %s %s\n", lng(lv), lng(2), lng(2.0f));
    printf("obj: %s %s\n", obj(p), obj(cp));
    // nullptr converts to a pointer but not to int, while the literal 0 is an exact match for int.
    printf("null: %s %s %s\n", np(nullptr), np(0), np(&i));
    printf("later: %d %d\n", later(2), later(2.5));
    vec a = {1, 2}, b = {3, 4};
    // {1, 2} becomes {2, 4} and then {3, 6}; the int and the double argument select different
    // scale functions.
    a.scale(2).scale(1.5);
    printf("vec: %d %d %d %d %d\n", a.x, a.y, a.dot(b), a.dot(3), b.inside());

    ns::tag tg = {4};
    // choose is visible through the using-declaration, while get is found only because tag belongs
    // to ns.
    printf("using: %d %d, by argument: %d %d\n", choose(1), choose(1.0), get(tg), get(tg, 3));

    CHECK(num(c)[0] == 'i');
    // The terms are the four add calls in order: 3, 0.5 * 10, two characters at 100, and 2 * 4,
    // which make 216.
    CHECK(acc.total == 3 + 5 + 200 + 8);
    printf("done %d\n", first_failure);
    return first_failure;
}

// The factors 10 and 100 keep the two versions apart: later(2) gives 20 and later(2.5) gives 250.
int later(int a) { return a * 10; }
int later(double d) { return (int)(d * 100); }
