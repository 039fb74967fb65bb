#define QVNOH
// Functions whose results are pointers to member arrays: free functions
// (grouped declarator and through typedefs), member functions defined in
// and out of the class, static members, element arrays of classes and of
// arrays, function templates and members of class templates whose result
// is `T S::*` (T an array, and T a scalar beside it); the results called,
// returned, assigned, compared, converted to a derived class's member
// pointer, taken by auto and decltype and applied with .* and ->*.
extern "C" int printf(const char *, ...);

struct P { int x, y; };
struct S {
    int a[3];
    int b[3];
    P q[2];
    int g[2][2];
    int extra0;
    int (S::*mine(int i))[3];
    static int (S::*other(int i))[3] { return i ? &S::a : &S::b; }
};
struct D : S { int extra; };
typedef int (S::*PA)[3];
typedef int AR[3];
typedef AR S::*PB;

int (S::*pick(int i))[3] { return i ? &S::b : &S::a; }
PA pick2(int i) { return i ? &S::a : &S::b; }
PB pick3() { return &S::b; }
int (S::*S::mine(int i))[3] { return i ? &S::b : &S::a; }
P (S::*points())[2] { return &S::q; }
int (S::*grid())[2][2] { return &S::g; }
int (S::*none())[3] { return 0; }
PA chosen(int i, PA m) { return i ? m : pick(i); }
int (S::*overload(int))[3] { return &S::a; }
int (S::*overload(double))[3] { return &S::b; }
template <class T> T S::*tpick(int i) { return i ? &S::b : &S::a; }
template <class T> T S::*tscalar() { return &S::extra0; }
template <class T> struct Maker {
    static T S::*first() { return &S::a; }
    T S::*second();
};
template <class T> T S::*Maker<T>::second() { return &S::b; }
static PA g_saved = pick(1);
PA &saved() { return g_saved; }

int main()
{
    S s = {{1, 2, 3}, {4, 5, 6}, {{7, 8}, {9, 10}}, {{11, 12}, {13, 14}}, 15};
    S *ps = &s;
    printf("calls %d %d %d %d %d\n", (s.*pick(0))[1], (ps->*pick(1))[2], (s.*pick2(0))[0],
           (ps->*pick2(1))[1], (s.*pick3())[2]);
    printf("members %d %d %d %d\n", (s.*s.mine(1))[0], (ps->*ps->mine(0))[2],
           (s.*S::other(1))[0], (s.*ps->other(0))[2]);
    printf("elements %d %d %d\n", (s.*points())[1].y, (ps->*grid())[1][0], (s.*grid())[0][1]);
    PA m = pick(1);
    printf("compare %d %d %d %d %d\n", m == pick(1), m == &S::a, pick(0) == pick2(1),
           pick(0) != &S::b, pick(1) == s.mine(1));
    m = pick2(0);
    printf("assign %d %d %d\n", (s.*m)[2], none() == 0, !none());
    int (S::*m2)[3] = s.mine(0);
    (s.*m2)[1] = 42;
    (ps->*pick(1))[0] += 100;
    printf("store %d %d\n", s.a[1], s.b[0]);
    printf("pass %d %d %d\n", (s.*chosen(1, &S::b))[2], (s.*chosen(0, &S::b))[0],
           (s.*(1 ? pick(0) : pick(1)))[2]);
    printf("overload %d %d\n", (s.*overload(1))[0], (s.*overload(1.0))[0]);
    D d;
    d.a[0] = 20; d.b[0] = 30;
    int (D::*dm)[3] = pick(1);
    printf("derived %d %d\n", (d.*dm)[0], (d.*pick(0))[0]);
    saved() = pick(0);
    printf("reference %d %d\n", (s.*saved())[1], g_saved == &S::a);
    Maker<int[3]> mk;
    printf("templates %d %d %d %d %d\n", (s.*tpick<int[3]>(1))[1], (ps->*tpick<int[3]>(0))[2],
           s.*tscalar<int>(), (s.*Maker<int[3]>::first())[0], (s.*mk.second())[2]);
    auto am = pick(1);
    decltype(pick(0)) dt = &S::a;
    printf("deduced %d %d\n", (s.*am)[1], (s.*dt)[2]);
    printf("size %d\n", (int)sizeof(s.*pick(1)));
    return 0;
}
