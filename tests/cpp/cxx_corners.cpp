#define QVNOH
// Corners of C++ declarations and expressions: an object made from one
// braced argument (`S s({1, 2})`) that only the implicit copy can take, in
// a function body and at file scope, beside constructors that take the list
// themselves; a type named from the global scope (`::A *p`, also where a
// local name hides it); statements that start with sizeof; a non-member
// operator reached through a converting constructor of an operand.
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct pair2 { int a, b; pair2(int x, int y) : a(x), b(y) {} };
struct plain { int a, b; };
struct holder { plain p; holder(plain v) : p(v) {} };
struct counted {
    int a;
    static int copies;
    counted(int x, int y) : a(x * 10 + y) {}
    counted(const counted &o) : a(o.a + 1) { copies++; }
};
int counted::copies = 0;

pair2 g_pair({7, 8});

struct A { int v; };
namespace outer { struct A { int w; }; }
static int after_sizeof;

struct kf { int v; };
struct ke { int v; ke(const kf &k) : v(k.v * 2) {} };
int operator^(const ke &a, int b) { return a.v ^ b; }
int operator+(int a, ke b) { return a * 100 + b.v; }

int main()
{
    pair2 s({1, 2});
    holder h({3, 4});
    counted c({5, 6});
    CHECK(s.a == 1 && s.b == 2 && h.p.a == 3 && h.p.b == 4);
    CHECK(g_pair.a == 7 && g_pair.b == 8);
    A a = {3};
    ::A *p = &a;
    ::outer::A oa = {9};
    {
        int A = 4;
        ::A *q = &a;
        CHECK(q->v + A == 7);
    }
    CHECK(p->v == 3 && oa.w == 9);

    struct S { int x; };
    sizeof(int S::*);
    sizeof(int);
    sizeof after_sizeof++;
    CHECK(after_sizeof == 0 && sizeof(int S::*) == 4);

    kf f = {6};
    int xr = f ^ 1, pl = 2 + f;
    CHECK(xr == 13 && pl == 212);

    printf("braced %d %d %d %d %d %d\n", s.a, s.b, h.p.a, h.p.b, c.a, counted::copies);
    printf("operators %d %d\n", xr, pl);
    printf("done %d\n", first_failure);
    return first_failure;
}
