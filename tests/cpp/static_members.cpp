#define QVNOH
// Static members: data declared in the class and defined outside (scalars,
// an array with its dimension repeated, an object, a pointer, a member of a
// nested class), const integral members with their value in the class,
// static member functions called through the class, through objects and
// pointers, through a base and through a function pointer, and an object
// expression that still runs when a static member is selected from it.
// Members defined with constructor arguments or a parenthesised value, an
// initialiser that calls a function, and private static data read through a
// static member function.
extern "C" int printf(const char *, ...);
struct base { static int count; static const int limit = 5; static int bump() { return ++count; } int own; };
int base::count = 100;
struct derived : base { static int extra; int twice() { return count * 2 + limit; } static int both() { return bump() + extra; } };
int derived::extra = 7;
struct holder { static base b; static int table[3]; static const char *name; struct inner { static int deep; }; enum { K = 3 }; };
base holder::b;
int holder::table[3] = { 1, 2, 3 };
const char *holder::name = "holder";
int holder::inner::deep = 42;
struct K { int v; K(int a) : v(a) { printf("K %d\n", a); } };
static int seven() { return 7; }
struct C { static K k; static int computed; static int paren; static const long big = 1L << 20; static const char tag = 'z'; static double rate; };
K C::k(5);
int C::computed = seven() * 2;
int C::paren(3 + 4);
double C::rate = 1.5;
class P { static int hidden; public: static int get() { return hidden; } };
int P::hidden = 33;
static int calls;
derived &pick(derived &d) { calls++; return d; }
int main()
{
    derived d;
    d.own = 1;
    printf("%d %d %d\n", base::count, derived::count, d.count);
    int b1 = d.bump();
    int b2 = derived::bump();
    int b3 = base::bump();
    printf("%d %d %d\n", b1, b2, b3);
    printf("%d %d\n", d.twice(), derived::both());
    int viaCall = pick(d).count;
    printf("%d %d\n", viaCall, calls);
    pick(d).bump();
    printf("%d %d\n", base::count, calls);
    derived *p = &d;
    p->extra += 3;
    printf("%d %d\n", derived::extra, p->limit);
    int *pc = &base::count;
    *pc = 1;
    int (*fn)() = &derived::both;
    int r = fn();
    printf("%d %d\n", base::count, r);
    holder::b.own = 9;
    holder::table[1] += 40;
    printf("%d %d %s %d %d\n", holder::b.own, holder::table[1], holder::name, holder::inner::deep, holder::K);
    printf("%d %d %d %ld %c %.1f %d\n", C::k.v, C::computed, C::paren, C::big, C::tag, C::rate, P::get());
    int arr[base::limit];
    printf("%d %d\n", (int)sizeof arr, (int)sizeof(derived));
    return 0;
}
