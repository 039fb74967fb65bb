/*
 * Runs a straight sequence of casts in main and compares the results with fixed values, using
 * CHECK for silent comparison and printf for visible output. The object p is shared by several
 * steps: it is written through converted pointers, then read back through an integer round trip
 * and dynamic_cast, so those steps depend on the earlier writes. CHECK keeps the line of the first
 * failure, which becomes the return value of main.
 */
#define QVNOH
// The keyword casts (static_cast, const_cast, reinterpret_cast and
// dynamic_cast to the operand's own class) on arithmetic values, pointers,
// references and enumerations, in expressions and as lvalues; C-style casts
// and sizeof of types named through namespaces; and the type traits
// __is_class, __is_enum, __is_empty and __is_base_of.
extern "C" int printf(const char *, ...);

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct pair { int a, b; };
struct empty { };
union both { int i; float f; };
enum colour { red, green = 5, blue };
typedef pair pair_t;
namespace geo { struct point { int x, y; }; typedef short coord; namespace inner { typedef int id; } }

static int twice(int v) { return v * 2; }

int main()
{
    double d = 3.75;
    int i = static_cast<int>(d);
    // Conversion to int drops the fraction toward zero, so -3.75 becomes -3 and not -4.
    int neg = static_cast<int>(-d);
    // The value wraps modulo 256, so 300 becomes 44.
    unsigned char uc = static_cast<unsigned char>(300);
    // The cast has to come before the shift: shifting a 32-bit int by 33 would be undefined.
    long long big = static_cast<long long>(i) << 33;
    float f = static_cast<float>(i) / 2;
    CHECK(i == 3 && neg == -3 && uc == 44 && big == (3LL << 33) && f == 1.5f);
    printf("static %d %d %d %lld %.2f\n", i, neg, uc, big, f);

    colour c = static_cast<colour>(6);
    // The enumerator blue follows green and is 6, the same value as c, so the sum is 12.
    int ci = static_cast<int>(blue) + static_cast<int>(c);
    CHECK(c == blue && ci == 12);
    printf("enum %d %d\n", (int)c, ci);

    pair p = { 1, 2 };
    void *vp = static_cast<void *>(&p);
    pair *back = static_cast<pair *>(vp);
    back->b = 7;
    const pair *cp = &p;
    // Writing through w is allowed because p itself is not const; only the pointer cp added that.
    pair *w = const_cast<pair *>(cp);
    w->a = 9;
    int limit = 10;
    const int &lr = limit;
    int &mr = const_cast<int &>(lr);
    CHECK(&mr == &limit);
    CHECK(p.a == 9 && p.b == 7);
    printf("pointers %d %d\n", p.a, p.b);

    unsigned int bits = 0x3F800000u;
    float *fp = reinterpret_cast<float *>(&bits);
    // The round trip needs unsigned long to be at least as wide as a pointer.
    unsigned long addr = reinterpret_cast<unsigned long>(&p);
    pair *again = reinterpret_cast<pair *>(addr);
    CHECK(*fp == 1.0f && again == &p);
    printf("reinterpret %.1f %d\n", *fp, again->a);
    int (*fn)(int) = reinterpret_cast<int (*)(int)>(reinterpret_cast<void *>(&twice));
    CHECK(fn(21) == 42);

    // A cast to the operand's own class needs no run-time lookup, so it works although pair has no
    // virtual functions.
    pair *same = dynamic_cast<pair *>(&p);
    pair &sref = dynamic_cast<pair &>(p);
    CHECK(same == &p && &sref == &p);

    int x = 5;
    // A cast to a reference type yields an lvalue, so the assignment changes x itself.
    static_cast<int &>(x) = 6;
    int sum = static_cast<int>(1.9) + static_cast<int>(2.9) * 2;
    CHECK(x == 6 && sum == 5);
    printf("lvalue %d %d\n", x, sum);

    pair pp = { 7, 8 };
    geo::point *gp = (geo::point *)&pp.a;
    const geo::point *cgp = (const geo::point *)&pp;
    // With a 16-bit short, 70000 wraps to 4464.
    geo::coord gc = (geo::coord)70000;
    int gi = (geo::inner::id)2.5 + (int)(const geo::coord)3;
    volatile geo::inner::id vi = (volatile geo::inner::id)4;
    CHECK(gp->y == 8 && cgp->x == 7 && gi == 5 && vi == 4 && sizeof(const geo::point) == 8);
    printf("namespaces %d %d %d %d %d %d\n", gp->x, cgp->y, gc, gi, (int)vi,
           (int)sizeof(const geo::point));

    // A union does not count as a class here, and int is not a base of itself, so the printed
    // digits are 10001100100100.
    int traits[] = {
        __is_class(pair), __is_class(int), __is_class(pair *), __is_class(both), __is_class(pair_t),
        __is_enum(colour), __is_enum(int), __is_enum(pair),
        __is_empty(empty), __is_empty(pair), __is_empty(int),
        __is_base_of(pair, pair), __is_base_of(pair, empty), __is_base_of(int, int),
    };
    for (unsigned n = 0; n < sizeof traits / sizeof traits[0]; n++)
        printf("%d", traits[n]);
    printf("\n");
    CHECK(__is_class(pair) && !__is_class(int) && __is_base_of(pair, pair));

    printf("done %d\n", first_failure);
    return first_failure;
}
