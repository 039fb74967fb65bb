// Class templates named through namespaces and instances keyed by value:
// a namespace's template of the same name as a global one is found from
// inside the namespace (function bodies, members, declarations, function
// templates), `N::B<T>` names its instance in every kind of declaration,
// and an enumerator given for an integer parameter is the instance of its
// value, while an enumeration parameter keeps its own instances.
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(...) do { if (!(__VA_ARGS__) && !first_failure) first_failure = __LINE__; } while (0)

template<class T> struct A { enum { kind = 10 }; T v; };
namespace lib {
template<class T> struct A { enum { kind = 20 }; T v[2]; };
A<int> in_ns;
int in_body() { return A<char>::kind; }
int local_size() { A<short> a; return sizeof(a); }
struct holder { A<char> m; int k() const { return A<char>::kind + sizeof(m); } };
template<class T> int pick() { return A<T>::kind; }
}

namespace N { template<class T> struct B { T v; int size() const { return sizeof(T); } }; }
int size_plus(N::B<char> b, int k) { return b.size() + k; }
N::B<double> global_b;
struct with_b { N::B<short> m; };

enum { THREE = 3 };
enum color { red, green = 7 };
template<int N> struct C { static int count; };
template<int N> int C<N>::count = 0;
template<color K> struct P { static int count; };
template<color K> int P<K>::count = 0;
template<long L> struct Q { static int count; };
template<long L> int Q<L>::count = 0;

int main()
{
    lib::holder h;
    CHECK(lib::A<int>::kind == 20 && A<int>::kind == 10 && lib::in_body() == 20);
    CHECK(lib::local_size() == 4 && sizeof(lib::in_ns) == 8 && h.k() == 22);
    CHECK(lib::pick<int>() == 20 && sizeof(A<char>) == 1 && sizeof(lib::A<char>) == 2);

    N::B<double> nb;
    nb.v = 2.5;
    N::B<char> nc;
    nc.v = 1;
    with_b w;
    CHECK(nb.size() == 8 && global_b.size() == 8 && size_plus(nc, 1) == 2 && sizeof(w) == 2);

    C<3>::count = 5;
    C<THREE>::count += 1;
    C<green>::count = 2;
    P<green>::count = 4;
    Q<7>::count = 1;
    Q<green>::count++;
    Q<THREE + 4>::count++;
    CHECK(C<3>::count == 6 && C<1 + 2>::count == 6 && C<7>::count == 2);
    CHECK(P<green>::count == 4 && P<(color)7>::count == 4 && Q<7L>::count == 3);

    printf("scopes %d %d %d %d\n", lib::in_body(), h.k(), C<THREE>::count, Q<7>::count);
    return first_failure;
}
