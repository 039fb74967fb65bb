#define QVNOH
// Static members: data declared in the class and defined outside (scalars,
// an array with its dimension repeated, an object, a pointer, a member of a
// nested class), const integral members with their value in the class,
// static member functions called through the class, through objects and
// pointers, through a base and through a function pointer, and an object
// expression that still runs when a static member is selected from it.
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
    int arr[base::limit];
    printf("%d %d\n", (int)sizeof arr, (int)sizeof(derived));
    return 0;
}
