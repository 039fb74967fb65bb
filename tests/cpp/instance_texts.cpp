#define QVNOH
// Instance names and instance texts: equal argument lists share one
// instance (3 and 1+2, 'a' and 97 as int-sized values), const makes
// another; parameters replaced by their arguments in members, in nested
// member templates (whose own parameter U stays apart from a class named
// U), behind `const` (a constant pointer) and in declarations of several
// names; the template's own name inside its body; members of other objects
// named like the template; packs expanded into bases, parameter lists and
// sizeof..., empty ones too; namespace templates reached through a typedef;
// `typename` before a replaced parameter in an argument list; a member
// operator template.
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(...) do { if (!(__VA_ARGS__) && !first_failure) first_failure = __LINE__; } while (0)

template<class T, int N> struct Arr { T a[N]; static int made; int size() { return N; } };
template<class T, int N> int Arr<T, N>::made = 0;

struct U { int u; };
template<class T> struct K { template<class U> static int g(U) { return (int)sizeof(U); } T t; };

template<class T> struct C { const T x; int n; C() : x(0), n((int)sizeof(T)) {} };
template<class T> struct Two { T a, b; const T c, *d; Two() : a(0), b(0), c(0), d(0) {} };

template<class T> struct A {
    int A_;
    A *next;
    A() : A_(0), next(0) {}
    int f(A &o) { return o.A_ + (o.next ? o.next->A_ : 0); }
};

template<class T> struct Outer { template<class V> struct In { T t; V v; }; In<char> x; };
namespace N { template<class T> struct B { T b; }; typedef B<double> BD; }

template<class... T> struct count_types { enum { value = sizeof...(T) }; };
struct nil {};
template<class H, class T> struct cons { typedef H head; typedef T tail; };
template<class L> struct length { enum { value = 1 + length<typename L::tail>::value }; };
template<> struct length<nil> { enum { value = 0 }; };
struct red { int r() const { return 1; } };
struct green { int g() const { return 20; } };
template<class... Bases> struct mixed : Bases... { enum { bases = sizeof...(Bases) }; };
template<class... A> int count_args(A...) { return sizeof...(A); }
template<class T, class... R> int rest_count(T, R... r) { return sizeof...(R); }
template<class... A> struct L { int g(A... a) { return sizeof...(A); } };

template<class T> T pick(T a, T b) { return a < b ? b : a; }
template<class T> struct Adder { T base; template<class U> T operator()(U u) const { return base + (T)u; } };

// Function and array types as arguments, written out or
// through typedefs (one instance per type).
template<class T> struct Of { static int made; T t; };
template<class T> int Of<T>::made = (int)sizeof(T);
static int next_char(char c) { return c + 1; }
typedef char Three[3];
typedef int (*CharFn)(char);

int main()
{
    Arr<char, 3> c3;
    Arr<char, 1 + 2> c12;
    Arr<int, 'a'> i97;
    Arr<int, 97> i97b;
    Arr<char, 3>::made = 5;
    CHECK(Arr<char, 1 + 2>::made == 5 && Arr<int, 97>::made == 0 && c3.size() == 3 && c12.size() == 3);
    Arr<int, 'a'>::made = 7;
    CHECK(Arr<int, 97>::made == 7 && sizeof(i97) == sizeof(i97b) && i97.size() == 97);

    K<U> k;
    k.t.u = 3;
    CHECK(k.t.u == 3 && K<U>::g(1.0) == 8 && K<int>::g('x') == 1);

    C<char *> cp;
    Two<char *> two;
    CHECK(cp.n == 4 && cp.x == 0 && sizeof(two) == 16 && two.d == 0);

    A<int> a, b;
    a.A_ = 9;
    b.A_ = 4;
    a.next = &b;
    CHECK(a.f(a) == 13 && b.f(a) == 13 && a.f(b) == 4);

    Outer<int> o;
    o.x.t = 4;
    o.x.v = 'z';
    N::BD nb;
    nb.b = 2.5;
    CHECK(o.x.t == 4 && o.x.v == 'z' && nb.b == 2.5);

    mixed<red, green> m;
    CHECK(count_types<>::value == 0 && count_types<int, char, double>::value == 3);
    CHECK(m.r() + m.g() == 21 && mixed<red, green>::bases == 2 && count_args(1, 2, 3) == 3);
    L<> none;
    L<int, char> two_args;
    CHECK(count_args() == 0 && rest_count(1) == 0 && rest_count(1, 2, 'c') == 2 && none.g() == 0 &&
          two_args.g(1, 'x') == 2);
    Adder<int> add = { 10 };
    CHECK(add(2.5) == 12 && add('a') == 107);
    CHECK(length<nil>::value == 0 && length<cons<int, cons<char, nil> > >::value == 2);
    CHECK(pick(3, 9) == 9 && pick<double>(2, 2.5) == 2.5 && pick('a', 'b') == 'b');

    Of<int (*)(char)> fp;
    fp.t = next_char;
    Of<CharFn> fq;
    fq.t = next_char;
    Of<char[3]> ar;
    CHECK(fp.t('a') == 'b' && fq.t('b') == 'c' && sizeof(ar) == 3 && Of<Three>::made == 3 && Of<char[3]>::made == 3);
    Of<char[3]>::made = 9;
    CHECK(Of<Three>::made == 9 && Of<char>::made == 1);

    printf("instance texts %d\n", first_failure);
    return first_failure != 0;
}
