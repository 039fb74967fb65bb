#define QVNOH
// Class template instances: members defined inside and outside the class,
// static data members defined outside it (one per instance, shared by all
// its uses), instances met inside class bodies and used again outside,
// members that name the next instance only through a pointer (declared,
// never compiled), compile-time recursion down to a specialization, deep
// nesting of instances, and instances in expressions and sizeof.
extern "C" int printf(const char *, ...);

template<class T> struct Box {
    T value;
    T get() const { return value; }
    void set(T v);
    T twice() const;
    static int made;
};
template<class T> void Box<T>::set(T v) { value = v; made++; }
template<class T> T Box<T>::twice() const { return value + value; }
template<class T> int Box<T>::made = 100;

template<class T> struct Node {
    T item;
    Node<T *> *next;        // Node<T*> is only declared
    int linked() const { return next != 0; }
};

template<class K, int N> struct Table {
    K slots[N];
    int size() const { return N; }
    K sum() const { K s = 0; for (int i = 0; i < N; i++) s += slots[i]; return s; }
};

template<int N> struct Fact { enum { value = N * Fact<N - 1>::value }; };
template<> struct Fact<0> { enum { value = 1 }; };

template<int N> struct Depth { Depth<N - 1> inner; int v; };
template<> struct Depth<0> { int v; };

struct Holder {
    Box<int> a;
    Box<char> b;
    Table<short, 3> t;
    int n;
};

template<class T> struct Pair { T first, second; T larger() const { return first > second ? first : second; } };

int use_pair(Pair<long> p) { return (int)p.larger(); }

int failures;
void check(int ok, const char *what)
{
    if (!ok) {
        failures++;
        printf("FAILED: %s\n", what);
    }
}

int main()
{
    Box<int> bi;
    bi.set(21);
    printf("box<int>: %d %d made %d\n", bi.get(), bi.twice(), Box<int>::made);
    Box<double> bd;
    bd.set(1.25);
    printf("box<double>: %.2f %.2f made %d\n", bd.get(), bd.twice(), Box<double>::made);

    Holder h;
    h.a.set(5);
    h.b.set('x');
    h.t.slots[0] = 1; h.t.slots[1] = 2; h.t.slots[2] = 3;
    h.n = 7;
    /* h.a and bi are the same instance: one counter */
    printf("holder: %d %c %d %d made %d %d\n", h.a.get(), h.b.get(), h.t.sum(), h.t.size(),
           Box<int>::made, Box<char>::made);
    Box<int> again;
    again.set(1);
    check(Box<int>::made == 103, "Box<int>::made is shared by every use");
    printf("sizes: %d %d %d %d\n", (int)sizeof(Box<char>), (int)sizeof(Box<double>),
           (int)sizeof(Table<short, 3>), (int)sizeof(Holder));

    Node<int> n1, n2;
    n1.item = 1;
    n1.next = 0;
    n2.item = 2;
    n2.next = (Node<int *> *)&n1;
    printf("node: %d %d %d\n", n1.linked(), n2.linked(), (int)sizeof(Node<int>));

    Table<int, 4> t4;
    for (int i = 0; i < 4; i++) t4.slots[i] = i * i;
    printf("table: %d %d %d\n", t4.size(), t4.sum(), (int)sizeof(Table<char, 9>));

    printf("fact: %d %d %d\n", Fact<1>::value, Fact<5>::value, Fact<10>::value);
    printf("depth: %d %d\n", (int)sizeof(Depth<1>), (int)sizeof(Depth<100>));
    Depth<2> d2;
    d2.inner.inner.v = 9;
    d2.inner.v = 8;
    d2.v = 7;
    printf("depth fields: %d %d %d\n", d2.v, d2.inner.v, d2.inner.inner.v);

    Pair<long> p;
    p.first = 3;
    p.second = 11;
    printf("pair: %d %d\n", use_pair(p), (int)Pair<char>().larger());
    return failures;
}
