#define QVNOH
// Member conversion templates: `operator T()` and `operator T*()` give the
// conversion to whatever the target asks for (initialization, assignment,
// argument, return, cast, truth test, a class, `const T&` bound to a
// reference); an exact plain conversion function
// goes first; one instance per target type; a conversion template of a
// class template; `operator T*()` and `operator T()` of one class, in
// either order (the pointer form wins for a pointer target).
extern "C" int printf(const char *, ...);

struct Any {
    int v;
    template<class T> operator T() const { return (T)(v + sizeof(T)); }
};

struct Ptr {
    int store[2];
    template<class T> operator T*() { return (T *)store; }
};

struct Mixed {
    int v;
    operator int() const { return v * 100; }
    template<class T> operator T() const { return (T)v; }
};

template<class E> struct Wrap {
    E e;
    template<class T> operator T() const { return (T)e * 2; }
};

struct Point { int x; };
struct Maker {
    int v;
    template<class T> operator T() const { T t; t.x = v; return t; }
};
struct Alias {
    double d;
    template<class T> operator const T &() const { return *(const T *)&d; }
};

static int calls;
struct Counted {
    template<class T> operator T() { calls++; return (T)calls; }
};

struct Both {
    int v, store;
    template<class T> operator T*() { return (T *)&store; }
    template<class T> operator T() { return (T)v; }
};
struct BothReversed {
    int v, store;
    template<class T> operator T() { return (T)(v + 1); }
    template<class T> operator T*() { return (T *)&store; }
};

double half(double x) { return x / 2; }
long take_long(long x) { return x + 1; }
short give_short(Any a) { return a; }

int main()
{
    Any a;
    a.v = 60;
    int i = a;
    double d = a;
    char c = a;
    long l;
    l = a;
    printf("init: %d %.1f %c %ld\n", i, d, c, l);
    printf("args: %.1f %ld %d\n", half(a), take_long(a), (int)give_short(a));
    printf("cast: %d %.1f\n", (int)a, (double)a);
    Any z;
    z.v = -1;   /* to bool: -1 + 1 is false */
    printf("test: %d %d\n", z ? 1 : 0, a ? 1 : 0);

    Ptr p;
    p.store[0] = 7;
    p.store[1] = 9;
    int *ip = p;
    char *cp = p;
    printf("ptr: %d %d %d\n", ip[0], ip[1], cp[0]);

    Mixed m;
    m.v = 3;
    int mi = m;
    double md = m;
    printf("mixed: %d %.1f\n", mi, md);

    Wrap<int> w;
    w.e = 21;
    int wi = w;
    double wd = w;
    Wrap<double> w2;
    w2.e = 1.25;
    double w2d = w2;
    printf("class template: %d %.1f %.2f\n", wi, wd, w2d);

    Maker mk;
    mk.v = 5;
    Point pt = mk;
    Alias al;
    al.d = 2.5;
    const double &rd = al;
    printf("class and reference: %d %.1f\n", pt.x, rd);

    Counted k;
    int k1 = k;
    int k2 = k;
    double k3 = k;
    printf("counted: %d %d %.1f\n", k1, k2, k3);
    Both b;
    b.v = 7;
    b.store = 9;
    int *bp = b;
    int bi = b;
    char *bc = b;
    double bd = b;
    BothReversed r;
    r.v = 3;
    r.store = 5;
    int *rp = r;
    int ri = r;
    printf("both: %d %d %d %.1f / %d %d\n", *bp, bi, (int)(bc == (char *)&b.store), bd, *rp, ri);
    return 0;
}
