#define QVNOH
// Constructor templates: in a plain class and in a class template, chosen
// over a plain constructor that needs a conversion, with a member
// initializer list; an instance that would take its own class is refused,
// so the copy constructor copies. Constructors of an explicit
// specialization's own body, and member calls on temporaries of instances.
// Nested classes defined outside their class (template): `struct O::I {...}`.
extern "C" int printf(const char *, ...);

struct C {
    int v;
    C(int a) : v(a) {}
    C(const C &o) : v(o.v + 1000) {}
    template<class U> C(U x) : v((int)(x * 10)) {}
};

template<class T> struct cell {
    T v;
    cell(T a) : v(a) {}
    template<class U> cell(const cell<U> &o) : v((T)o.v + 1) {}
};

struct Pair {
    int a, b;
    template<class A, class B> Pair(A x, B y) : a((int)x), b((int)(y * 2)) {}
};

template<class T> struct store { T v; store(T x) : v(x) {} int get() { return (int)v; } };
template<> struct store<bool> {
    int v;
    store(bool x) : v(x ? 7 : 8) {}
    int get() { return v; }
};

template<class T> struct Two { T a, b; int size() const { return 2 * (int)sizeof(T); } };

template<class T> struct Box { struct In; T t; };
template<class T> struct Box<T>::In {
    T x;
    In() : x(4) {}
    int get() { return (int)x + (int)sizeof(T); }
};
struct O { struct I; struct J { struct K; }; int q; };
struct O::I { int z; int twice() { return z * 2; } };
struct O::J::K { char c[3]; };

int main() {
    C a(3);
    C b(2.5);
    C c(a);
    C d('A');
    printf("C: %d %d %d %d\n", a.v, b.v, c.v, d.v);

    cell<int> ci(7);
    cell<double> cd(ci);
    cell<int> ci2(ci);
    cell<char> cc(cd);
    printf("cell: %g %d %d\n", cd.v, ci2.v, (int)cc.v);

    Pair p(3.9, 1.25);
    Pair q('a', 4);
    printf("Pair: %d %d %d %d\n", p.a, p.b, q.a, q.b);

    store<bool> s(true), s2(false);
    store<int> t(5);
    printf("store: %d %d %d\n", s.get(), s2.get(), t.get());

    printf("Two: %d %d\n", Two<char>().size(), Two<double>().size());

    Box<int>::In bi;
    Box<double>::In bd;
    O::I oi;
    oi.z = 9;
    struct O::I *pi = &oi;
    printf("nested: %d %d %d %d %d\n", bi.get(), bd.get(), pi->twice(), (int)sizeof(O::J::K),
           (int)sizeof(struct O::I));
    return 0;
}
