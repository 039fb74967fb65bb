#define QVNOH
// Template declarations in their forms: a declaration then a definition
// with its default, partial specializations, alias templates, function
// template overloads, explicit specializations and instantiations of
// functions and classes, static members defined outside and specialized,
// members defined through the class's template-id, member templates of a
// plain class defined outside it, constructor templates, friend templates
// defined in a class or declared there and defined outside (their
// instances are friends), friends naming instances (`f<>`, `f<X>`), a
// friend class template, and a function template
// declared in a namespace and defined outside it, and a member class
// template of a plain class defined outside it.
extern "C" int printf(const char *, ...);

template<class T, class U> struct Two;
template<class T, class U = int> struct Two { static int size() { return sizeof(T) + sizeof(U); } };

template<class T> struct Kind { static int get() { return 0; } };
template<class T> struct Kind<T*> { static int get() { return 1; } };
template<class T> struct Kind<T**> { static int get() { return 2; } };
template<> struct Kind<char> { static int get() { return 3; } };

template<class T> using Ref = T*;

template<class T> int which(T) { return 10; }
template<class T> int which(T*) { return 11; }
template<> int which<double>(double) { return 12; }

template<class T> T third(T x);
template<class T> T third(T x) { return x / 3; }
template double third<double>(double);

template<class T> T ident(T v) { return v; }
template int ident<int>(int);
template<> char ident<char>(char c) { return (char)(c + 1); }

template<class T> struct Counter { static int n; T step() const; };
template<class T> int Counter<T>::n = 5;
template<class T> T Counter<T>::step() const { return (T)(n + 1); }

template<class T> struct Only { static int v; int step() const; };
template<> int Only<int>::v = 42;
template<class T> int Only<T>::v = 7;
template<class T> int Only<T>::step() const { return 1; }
template<> int Only<char>::step() const { return 99; }

struct Plain {
    int base;
    template<class T> T add(T x);
    template<class T> friend int peek(const Plain &p, T) { return p.base; }
};
template<class T> T Plain::add(T x) { return x + base; }

struct Shelf { template<class U> struct Slot; int z; };
template<class U> struct Shelf::Slot { U u; static int size() { return (int)sizeof(U); } };

class Vault {
    int secret;
public:
    Vault() : secret(9) {}
    template<class T> friend T reveal(const Vault &v, T);
    template<class U> friend struct Peek;
};
template<class T> T reveal(const Vault &v, T t) { return (T)v.secret + t; }
template<class U> struct Peek { static int look(const Vault &v) { return v.secret * 2; } };
Vault vault;

// A friend naming instances of a function template declared before the class.
struct Locker;
template<class T> int open_lock(const T &l);
template<class T> int read_lock(const T &l, int add);
struct Locker {
    Locker(int c) : code(c) {}
    friend int open_lock<>(const Locker &);
    friend int read_lock<Locker>(const Locker &, int);
private:
    int code;
};
template<class T> int open_lock(const T &l) { return l.code; }
template<class T> int read_lock(const T &l, int add) { return l.code + add; }

struct Made {
    int v;
    Made() { v = 1; }
    template<class T> Made(T x) { v = (int)(x * 2); }
};

namespace ns {
    template<class T> T triple(T x);
}
template<class T> T ns::triple(T x) { return x * 3; }
namespace ns { template<class T> struct Cell; }
template<class T> struct ns::Cell { T v; int size() const { return (int)sizeof(T); } };
template<> int ns::triple<int>(int x) { return -x; }

Plain plain;
Made made0;
Made made1(3.5);
Made made2(4);

int main()
{
    int v = 7;
    plain.base = 20;
    printf("two %d %d\n", Two<char>::size(), Two<int, double>::size());
    printf("kind %d %d %d %d\n", Kind<int>::get(), Kind<int*>::get(), Kind<int**>::get(), Kind<char>::get());
    printf("which %d %d %d\n", which(1), which(&v), which(2.5));
    printf("third %g %d\n", third(9.0), third(10));
    printf("ident %d %c\n", ident(5), ident('a'));
    printf("counter %d %d %d %d\n", Counter<int>::n, Counter<int>().step(), Only<int>::v, Only<long>::v);
    printf("only %d %d\n", Only<int>().step(), Only<char>().step());
    printf("plain %d %g %d\n", plain.add(1), plain.add(0.5), peek(plain, 1));
    printf("made %d %d %d\n", made0.v, made1.v, made2.v);
    printf("vault %d %g %d\n", reveal(vault, 1), reveal(vault, 0.5), Peek<char>::look(vault));
    Locker lock(31);
    printf("lock %d %d\n", open_lock(lock), read_lock(lock, 2));
    printf("ns %d %g ref %d\n", ns::triple(5), ns::triple(0.5), (int)sizeof(Ref<double>));
    printf("slot %d %d\n", Shelf::Slot<double>::size(), Shelf::Slot<char>::size());
    ns::Cell<double> cell;
    cell.v = 1.5;
    printf("cell %d %g %d\n", cell.size(), cell.v, ns::Cell<short>().size());
    return 0;
}
