#define QVNOH
// Explicit template arguments written in calls: constants with `>=` and `>`
// inside (kept in their argument) and in parentheses, arithmetic, types with
// pointer levels, cv words and multi-word names, bool, char and negative
// values, array, function pointer and data member pointer types, and an
// overloaded function
// picked by the parameter's type; class template arguments with the same
// forms, instances as arguments, values typed by an earlier parameter, and
// defaults computed from the earlier arguments; template bodies that name
// other instances with expressions of their own parameters; a template as
// an argument and packs.
extern "C" int printf(const char *, ...);

const int a = 5, b = 2;
template<int N> int value() { return N; }
template<class T, int N> int scaled(T x) { return (int)(x * N); }
template<class T> int size_of() { return (int)sizeof(T); }
template<bool B> int flag() { return B ? 1 : 0; }
template<char C> int letter() { return C; }
template<class T, int N = 4> int times(T x) { return (int)x * N; }
template<class T, class U = T*> int pointer_size() { return (int)sizeof(U) + (int)sizeof(T); }
int g(int x) { return x + 1; }
int g(char c) { return c + 100; }
template<int (*F)(int)> int call(int v) { return F(v); }
template<int (*F)(char)> int call_char(char v) { return F(v); }

template<class T, int N = 3, class U = T*> struct Box {
    T value[N];
    U ptr;
    int size() const { return N; }
};
template<class T, T v> struct Constant { int get() const { return (int)v; } };
template<class T, int N = sizeof(T)> struct Sized { int bytes() const { return N; } };
namespace N {
    const int k = 4;
    struct Inner { int x; };
    template<class T, int M = k, class U = Inner> struct B { int m() const { return M + (int)sizeof(U); } };
}
N::B<int> nb;       // defaults that name the template's own namespace
// Bodies that name other instances with expressions of their parameters (a
// global of a parameter's name is no constant and stays out of them).
int I = 3;
template<int I> struct Count { enum { value = I }; };
template<int I> struct Prev {
    enum { value = Count<I - 1>::value + 1, twice = Count<I * 2>::value };
    int get() const { return Count<I + 2>::value + Count<(I > 3)>::value; }
};
Prev<5> pv;
// A template as an argument, and packs of none, one and three types.
template<class T> struct Holder { T v; int size() const { return (int)sizeof(T); } };
template<template<class> class C, class T = char> struct Wrap {
    C<T> c;
    C<int> d;
    int sizes() const { return c.size() * 10 + d.size(); }
};
template<class... Ts> struct Many { enum { value = sizeof...(Ts) }; };
Wrap<Holder> w1;
Wrap<Holder, double> w2;
Box<int> ga;
Box<char, 5> gb;
Box<short, (a > b)> gc;
Box<long, a >= b> gd;
Box<Box<int>, 2> nested;
Box<int, 2, double> other;
Constant<char, 'x'> cx;
Constant<int, a * b> cy;
Sized<double> sd;
Sized<Box<char, 7> > sb;
struct Pt { int x, y; };
Holder<int Pt::*> member;

int main()
{
    printf("compare %d %d %d %d\n", value<a >= b>(), value<(a > b)>(), value<(a < b)>(), value<a <= b>());
    printf("arith %d %d %d\n", value<a + b * 2>(), value<-3>(), value<sizeof(double) * 2>());
    printf("scaled %d %d\n", scaled<double, 3>(2.5), scaled<char, -2>(4));
    printf("types %d %d %d %d\n", size_of<int*>(), size_of<const char>(), size_of<unsigned long>(),
           size_of<double**>());
    printf("flags %d %d %d %d\n", flag<(1 < 2)>(), flag<false>(), flag<a == 5>(), letter<'a'>());
    printf("functions %d %d %d\n", call<g>(4), call_char<g>('a'), call<&g>(6));
    printf("derived %d %d %d\n", size_of<int[3]>(), size_of<int (*)(char)>(), size_of<char[2][3]>());
    Pt pt = { 3, 9 };
    member.v = &Pt::y;
    printf("members %d %d %d\n", pt.*member.v, member.size(), size_of<int Pt::*>());
    printf("defaults %d %d / %d %d %d\n", times<int, 2>(3), pointer_size<char, double>(),
           times<int>(3), times<double>(2.5), pointer_size<short>());
    ga.ptr = &ga.value[0];
    printf("boxes %d %d %d %d %d\n", ga.size(), gb.size(), gc.size(), gd.size(), (int)sizeof(ga.ptr));
    printf("nested %d %d %d\n", nested.size(), nested.value[1].size(), (int)sizeof(other.ptr));
    printf("constants %d %d\n", cx.get(), cy.get());
    printf("sized %d %d namespace %d\n", sd.bytes(), sb.bytes(), nb.m());
    printf("bodies %d %d %d\n", (int)Prev<5>::value, (int)Prev<5>::twice, pv.get());
    printf("templates %d %d packs %d %d %d\n", w1.sizes(), w2.sizes(), (int)Many<>::value,
           (int)Many<int>::value, (int)Many<int, char, double>::value);
    return 0;
}
