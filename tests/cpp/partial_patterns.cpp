#define QVNOH
// Partial specializations of class templates: the most specialized pattern
// is chosen (pointer levels, const, array bounds bound to a value
// parameter, function-pointer types, template-ids, template template
// parameters, member function and data member pointers, pointers to
// arrays, packs, concrete arguments next to parameters, a parameter written
// twice, references), several argument
// types per template, specializations declared before they are defined, a
// member function of a chosen specialization, and the primary template when
// none matches.
extern "C" int printf(const char *, ...);

// Pointer levels: A<int**> takes A<T**> with T = int, not A<T*>.
template<class T> struct A { enum { kind = 0 }; typedef T elem; };
template<class T> struct A<T*> { enum { kind = 1 }; typedef T elem; };
template<class T> struct A<T**> { enum { kind = 2 }; typedef T elem; };

// const: only a const argument matches, and T is the type without it; a
// pointer to const is no const type.
template<class T> struct C { enum { kind = 0 }; };
template<class T> struct C<const T> { enum { kind = 1 + 10 * C<T>::kind }; };

// Array bounds: T and N both come from char[8].
template<class T> struct Arr { enum { kind = 0, n = 0, elem = 0 }; };
template<class T, int N> struct Arr<T[N]> { enum { kind = 1, n = N, elem = sizeof(T) }; };

// Function pointers: the return and parameter types are bound; the
// function-type patterns are more specialized than `T*`.
template<class T> struct Fn { enum { kind = 0, ret = 0, arg = 0 }; };
template<class T> struct Fn<T*> { enum { kind = 3, ret = sizeof(T), arg = 0 }; };
template<class R, class P> struct Fn<R (*)(P)> { enum { kind = 1, ret = sizeof(R), arg = sizeof(P) }; };
template<class R> struct Fn<R (*)()> { enum { kind = 2, ret = sizeof(R), arg = 0 }; };

// Member function pointers, function references, variadic functions.
struct S { int f(char) { return 1; } double g() { return 2; } };
template<class T> struct M { enum { kind = 0 }; };
template<class R, class K, class P> struct M<R (K::*)(P)> {
    enum { kind = 1, ret = sizeof(R), cls = sizeof(K), arg = sizeof(P) };
};
template<class T> struct W { enum { kind = 0 }; };
template<class R> struct W<R (S::*)()> { enum { kind = 2, ret = sizeof(R) }; };
template<class T> struct Q { enum { kind = 0 }; };
template<class R, class P> struct Q<R (&)(P)> { enum { kind = 3 }; };
template<class T> struct Va { enum { kind = 0 }; };
template<class R, class P> struct Va<R (*)(P, ...)> { enum { kind = 4 }; };
// Data member pointers: no pointers for `T*`.
struct Pt { int x; char c; };
template<class T> struct Dm { enum { kind = 0, size = 0 }; };
template<class T> struct Dm<T*> { enum { kind = 1, size = sizeof(T) }; };
template<class T, class K> struct Dm<T K::*> { enum { kind = 2, size = sizeof(T) + 10 * sizeof(K) }; };
template<class K> struct Dm<char K::*> { enum { kind = 3, size = sizeof(K) }; };

// Template-ids and template template parameters.
template<class T> struct Box { T value; };
template<class T> struct Pair2 { T a, b; };
template<class T> struct G { enum { kind = 0, inner = 0 }; };
template<class T> struct G<Box<T> > { enum { kind = 1, inner = sizeof(T) }; };
template<class T> struct H { enum { kind = 0, inner = 0 }; };
template<template<class> class TT, class T> struct H<TT<T> > { enum { kind = 1, inner = sizeof(T) }; };

// Nested template-ids and packs inside them: the deeper pattern and the
// one with fewer pack elements are the more specialized.
template<int N> struct Num { enum { v = N }; };
template<class... Ts> struct Tup { };
template<class T> struct Nest { enum { kind = 0, n = 0 }; };
template<int N> struct Nest<Num<N> > { enum { kind = 1, n = N }; };
template<class T> struct Nest<Box<Box<T> > > { enum { kind = 2, n = sizeof(T) }; };
template<class T> struct Nest<Box<T> > { enum { kind = 3, n = sizeof(T) }; };
template<class... Ts> struct Nest<Tup<Ts...> > { enum { kind = 4, n = 0 }; };
template<class T, class... Ts> struct Nest<Tup<T, Ts...> > { enum { kind = 5, n = sizeof(T) }; };
template<class T> struct Nest<Box<T> *> { enum { kind = 6, n = sizeof(T) }; };
template<class T> struct Nest<T *> { enum { kind = 7, n = 0 }; };

// Concrete arguments next to parameters, a parameter written twice.
template<class T, class U> struct P2 { enum { kind = 0 }; };
template<class T> struct P2<T, int> { enum { kind = 1 }; };
template<class T> struct P2<T, T*> { enum { kind = 2 }; };
template<class T, class U> struct Same { enum { kind = 0 }; };
template<class T> struct Same<T, T> { enum { kind = 1 }; };
template<class A, class B> struct Pick { enum { kind = 0 }; };
template<class A, class B> struct Pick<A *, B *> { enum { kind = 4 }; };
template<class A> struct Pick<A *, A *> { enum { kind = 5 }; };
template<class H, class R> struct Cell { };
template<class L, class T> struct Find { enum { kind = 0 }; };
template<class T, class R> struct Find<Cell<T, R>, T> { enum { kind = 1 }; };
template<class H, class R, class T> struct Find<Cell<H, R>, T> { enum { kind = 2 }; };
template<int N, class T> struct V { enum { kind = 0 }; };
template<class T> struct V<0, T> { enum { kind = 1 }; };

// A specialization declared before it is defined, also before the
// primary's definition.
template<class T> struct Fw;
template<class T> struct Fw<T &>;
template<class T> struct Fw { enum { kind = 0 }; };
template<class T> struct Fw<T &> { enum { kind = 2 }; };

// Patterns completed from the primary's defaults, two array bounds, an
// open bound, volatile, references to pointers and rvalue references, a
// bool value, a parameter written once plain and once const.
template<class T, class U = int> struct D { enum { kind = 0 }; };
template<class T> struct D<T*> { enum { kind = 1 }; };
template<class T> struct D<T*, char> { enum { kind = 2 }; };
template<class T, int N = 3> struct E { enum { kind = 0, n = N }; };
template<class T> struct E<T*, 5> { enum { kind = 1, n = 5 }; };
template<class T> struct E<const T, 3> { enum { kind = 2, n = 3 }; };
template<class T> struct Arr2 { enum { kind = 0 }; };
template<class T, int N, int M> struct Arr2<T[N][M]> { enum { kind = 1, n = N * 10 + M }; };
template<class T> struct Arr2<T[]> { enum { kind = 2, n = 0 }; };
template<class T> struct Vo { enum { kind = 0 }; };
template<class T> struct Vo<volatile T> { enum { kind = 1 + 10 * Vo<T>::kind }; };
template<class T> struct PR { enum { kind = 0 }; };
template<class T> struct PR<T*&> { enum { kind = 1 }; };
template<class T> struct PR<T&&> { enum { kind = 2 }; };
template<bool B, class T> struct If { enum { kind = 0 }; };
template<class T> struct If<true, T> { enum { kind = 1 }; };
template<class T, class U> struct SameT { enum { v = 0 }; };
template<class T> struct SameT<T, const T> { enum { v = 1 }; };

// Pointers to arrays: the element and the bounds.
template<class T> struct PA { enum { kind = 0, n = 0 }; };
template<class T, int N> struct PA<T (*)[N]> { enum { kind = 1, n = N * 100 + sizeof(T) }; };
template<class T> struct PA<T (*)[4]> { enum { kind = 2, n = sizeof(T) }; };
template<class T, int N, int M> struct PA<T (*)[N][M]> { enum { kind = 3, n = N * 10 + M }; };

// Arrays of pointers and arrays of arrays: the element keeps its pointer
// levels, an inner array is matched again (also one named by a typedef), and
// a pointer to an array is no array.
template<class T> struct AK { enum { v = 0 }; };
template<class T> struct AK<T*> { enum { v = 10 + AK<T>::v }; };
template<class T, int N> struct AK<T[N]> { enum { v = 100 * N + AK<T>::v }; };
template<class T> struct AP { enum { v = 0, elem = 0 }; };
template<class T, int N> struct AP<T[N]> { enum { v = N, elem = sizeof(T) }; };
template<class T, int N> struct AP<T*[N]> { enum { v = 50 + N, elem = sizeof(T) }; };
typedef char Chars3[3];

// Specializations in a namespace (added in a second block), of a member
// template of a class, and of a member template of a class template whose
// pattern names the outer parameter.
namespace lib {
template<class T> struct NsA { enum { kind = 0 }; };
template<class T> struct NsA<T*> { enum { kind = 1 }; };
}
namespace lib {
template<class T> struct NsA<T&> { enum { kind = 2 }; };
}
struct O {
    template<class T> struct I { enum { kind = 0 }; };
    template<class T> struct I<T*> { enum { kind = 1 }; };
};
template<class T> struct Outer {
    template<class U, class V> struct In { enum { kind = 0 }; };
    template<class U> struct In<U, T> { enum { kind = 1 }; };
};
// References.
template<class T> struct Ref { enum { kind = 0 }; };
template<class T> struct Ref<T&> { enum { kind = 1, size = sizeof(T) }; };

// Packs: the specialization takes the first argument and the rest.
template<class... Ts> struct Count { enum { n = 0 }; };
template<class T, class... Rest> struct Count<T, Rest...> { enum { n = 1 + Count<Rest...>::n }; };

// A member function of a chosen specialization.
template<class T> struct Holder { int get() const { return 0; } };
template<class T> struct Holder<T*> { T *p; int get() const { return *p; } };

// A pointer that is const itself is a const type: `const T` takes it with
// T the pointer, `T*` does not; a pointer to const is the other way round.
// Each spelling is an instance of its own, and a const pointer typedef or
// array element keeps its const.
template<class T> struct CP { enum { kind = 0 }; typedef T type; };
template<class T> struct Key { static int n; };
template<class T> int Key<T>::n = 0;
template<class T> struct CP<const T> { enum { kind = 1 }; typedef T type; };
template<class T> struct CP<T *> { enum { kind = 2 }; typedef T type; };
template<class T> struct CE { enum { kind = 0 }; typedef T elem; };
template<class T, int N> struct CE<T[N]> { enum { kind = N }; typedef T elem; };
typedef char *const CharConstPtr;
typedef char *CharPtr;

int main()
{
    printf("A: %d %d %d %d\n", A<int>::kind, A<int *>::kind, A<int **>::kind, A<int ***>::kind);
    printf("A elem: %d %d %d\n", (int)sizeof(A<double *>::elem), (int)sizeof(A<char **>::elem),
           (int)sizeof(A<char ***>::elem));
    printf("C: %d %d %d %d %d\n", C<int>::kind, C<const int>::kind, C<const double>::kind,
           C<const char *>::kind, A<const char *>::kind);
    printf("Arr: %d %d %d / %d %d %d / %d\n", Arr<char[8]>::kind, Arr<char[8]>::n, Arr<char[8]>::elem,
           Arr<double[3]>::kind, Arr<double[3]>::n, Arr<double[3]>::elem, Arr<int>::kind);
    printf("Fn: %d %d %d / %d %d / %d / %d %d\n", Fn<int (*)(char)>::kind, Fn<int (*)(char)>::ret,
           Fn<int (*)(char)>::arg, Fn<double (*)()>::kind, Fn<double (*)()>::ret, Fn<int>::kind,
           Fn<short *>::kind, Fn<short *>::ret);
    printf("M: %d %d %d %d / %d %d / %d %d\n", M<int (S::*)(char)>::kind, M<int (S::*)(char)>::ret,
           M<int (S::*)(char)>::cls, M<int (S::*)(char)>::arg, W<double (S::*)()>::kind,
           W<double (S::*)()>::ret, Q<int (&)(char)>::kind, Va<int (*)(char, ...)>::kind);
    printf("Dm: %d %d / %d %d / %d %d / %d\n", Dm<int Pt::*>::kind, Dm<int Pt::*>::size,
           Dm<char Pt::*>::kind, Dm<char Pt::*>::size, Dm<short *>::kind, Dm<short *>::size,
           Dm<int>::kind);
    printf("G: %d %d %d\n", G<Box<double> >::kind, G<Box<double> >::inner, G<Pair2<double> >::kind);
    printf("H: %d %d %d %d\n", H<Box<short> >::kind, H<Box<short> >::inner, H<Pair2<char> >::inner,
           H<int>::kind);
    printf("Nest: %d %d / %d %d / %d %d / %d / %d %d / %d %d / %d %d / %d\n", Nest<Num<3> >::kind,
           Nest<Num<3> >::n, Nest<Box<Box<short> > >::kind, Nest<Box<Box<short> > >::n,
           Nest<Box<double> >::kind, Nest<Box<double> >::n, Nest<Tup<> >::kind,
           Nest<Tup<double, int> >::kind, Nest<Tup<double, int> >::n, Nest<Box<char> *>::kind,
           Nest<Box<char> *>::n, Nest<int *>::kind, Nest<int *>::n, Nest<int>::kind);
    printf("P2: %d %d %d\n", P2<char, int>::kind, P2<char, char>::kind, P2<char, char *>::kind);
    printf("Same: %d %d %d\n", Same<int, int>::kind, Same<int, char>::kind, Same<int *, int *>::kind);
    printf("Pick: %d %d / Find: %d %d %d\n", Pick<int *, char *>::kind, Pick<int *, int *>::kind,
           Find<Cell<char, int>, char>::kind, Find<Cell<char, int>, int>::kind, Find<int, int>::kind);
    printf("V: %d %d\n", V<0, int>::kind, V<3, int>::kind);
    printf("Fw: %d %d\n", Fw<int>::kind, Fw<int &>::kind);
    printf("D: %d %d %d %d\n", D<int>::kind, D<int *>::kind, D<int *, char>::kind, D<int *, long>::kind);
    printf("E: %d %d / %d %d / %d %d / %d\n", E<int *, 5>::kind, E<int *, 5>::n, E<const int>::kind, E<const int>::n,
           E<int *>::kind, E<int *>::n, E<char>::kind);
    printf("Arr2: %d %d %d\n", Arr2<char[2][3]>::kind, Arr2<char[2][3]>::n, Arr2<int>::kind);
    printf("Vo: %d %d\n", Vo<volatile int>::kind, Vo<int>::kind);
    printf("PR: %d %d %d\n", PR<int *&>::kind, PR<int &&>::kind, PR<int>::kind);
    printf("If: %d %d\n", If<true, int>::kind, If<false, int>::kind);
    printf("SameT: %d %d\n", SameT<int, const int>::v, SameT<int, int>::v);
    printf("PA: %d %d / %d %d / %d %d / %d\n", PA<short (*)[3]>::kind, PA<short (*)[3]>::n,
           PA<double (*)[4]>::kind, PA<double (*)[4]>::n, PA<char (*)[2][5]>::kind,
           PA<char (*)[2][5]>::n, PA<int[3]>::kind);
    printf("AK: %d %d %d %d %d %d\n", AK<char *[2]>::v, AK<char **[2]>::v, AK<char[2][3]>::v,
           AK<char *[2][3]>::v, AK<int (*)[2]>::v, AK<Chars3>::v);
    printf("AP: %d %d / %d %d / %d %d\n", AP<char *[2]>::v, AP<char *[2]>::elem, AP<double **[3]>::v,
           AP<double **[3]>::elem, AP<double[3]>::v, AP<double[3]>::elem);
    printf("ns: %d %d %d\n", lib::NsA<int>::kind, lib::NsA<int *>::kind, lib::NsA<int &>::kind);
    printf("member: %d %d\n", O::I<int>::kind, O::I<int *>::kind);
    printf("outer: %d %d\n", Outer<int>::In<char, int>::kind, Outer<int>::In<char, char>::kind);
    printf("Ref: %d %d %d\n", Ref<int>::kind, Ref<double &>::kind, Ref<double &>::size);
    printf("Count: %d %d %d\n", Count<>::n, Count<int>::n, Count<int, char, double>::n);
    printf("CP: %d %d %d %d %d %d %d %d\n", CP<char *const>::kind, CP<const char *>::kind, CP<char *>::kind,
           CP<const char *const>::kind, CP<char **const>::kind, CP<char *const *>::kind,
           CP<const CharPtr>::kind, CP<CharPtr const>::kind);
    printf("CP type: %d %d %d %d\n", CP<CP<char *const>::type>::kind, CP<CP<const char *const>::type>::kind,
           CP<CharConstPtr>::kind, CP<CE<char *const[2]>::elem>::kind);
    Key<char *const>::n = 1;
    Key<const char *>::n = 2;
    Key<char *>::n = 3;
    Key<char *const *>::n = 4;
    Key<char **const>::n = 5;
    printf("Key: %d %d %d %d %d %d\n", Key<char *const>::n, Key<const char *>::n, Key<char *>::n,
           Key<char *const *>::n, Key<char **const>::n, Key<char **>::n);
    int x = 42;
    Holder<int *> h;
    h.p = &x;
    Holder<int> plain;
    printf("Holder: %d %d\n", h.get(), plain.get());
    return 0;
}
