/*
 * Prints the results of calls and data accesses through member pointers of C that are made from
 * members of B. B is the second base and lies behind A, so each such pointer has to move the
 * object address from C to B before the member runs; a missed step would read A's fields instead
 * of b. The pointers are used from locals, static data and an array, and on an object of the
 * further derived E.
 */
#define QVNOH
#define QVNATIVE
// Constant member pointers of a base at an offset, taken for the derived
// class: calls, stdcall members, comparisons, arrays, tables and
// data-member pointers in static data (x86 thunks: not in VM images).
extern "C" int printf(const char *, ...);
#ifndef __GNUC__
#define __stdcall stdcall
#endif

struct A {
    int a;
    virtual ~A() {}
    virtual int va() { return 100 + a; }
};
struct B {
    int b;
    int get() { return b; }
    int add(int k) { return b + k; }
    int __stdcall mul(int k) { return b * k; }
    virtual int vb(int k) { return b - k; }
    virtual ~B() {}
};
struct C : A, B {
    int c;
    int own() { return c; }
    int add2(int k) { return c + k; }
    int vb(int k) { return c * 1000 + k; }
};
struct E : C {
    int e;
};

typedef int (C::*CGet)();
typedef int (C::*CArg)(int);
typedef int (__stdcall C::*CStd)(int);

// Mixes a base member that needs the address moved, a virtual function and a plain member of C;
// the loop in main prints 2 3001 5.
static const CArg table[3] = {&B::add, &C::vb, &C::add2};

static int call_with(C &x, CArg f, int k) { return (x.*f)(k); }
static CArg single = &B::add;
static int C::*member = &B::b;

int main()
{
    C x;
    x.a = 1;
    x.b = 2;
    x.c = 3;
    CGet g = &B::get;
    CArg h = &B::add;
    CStd m = &B::mul;
    CArg v = &C::vb;
    printf("%d %d %d %d\n", (x.*g)(), (x.*h)(5), (x.*m)(7), (x.*v)(4));
    C *px = &x;
    printf("%d %d\n", (px->*g)(), (px->*h)(10));
    CGet g2 = &B::get;
    CArg h2 = &B::add;
    // Pointers converted separately from the same member must compare equal, so this prints 1 1 0
    // 1.
    printf("%d %d %d %d\n", g == g2, h == h2, g == (CGet)&C::own, h != 0);
    for (int i = 0; i < 3; i++)
        printf("%d ", call_with(x, table[i], i));
    printf("\n");
    E y;
    y.a = 5;
    y.b = 6;
    y.c = 7;
    y.e = 8;
    int (E::*eg)() = &B::get;
    int (E::*ea)(int) = &B::add;
    printf("%d %d %d\n", (y.*eg)(), (y.*ea)(1), (y.*g)());
    int (C::*own)() = &C::own;
    int (C::*va)() = &C::va;
    printf("%d %d\n", (x.*own)(), (x.*va)());
    static CArg local = &B::add;
    printf("%d %d %d\n", (x.*single)(20), x.*member, (x.*local)(30));
    return 0;
}
