// typeid and std::type_info of <typeinfo>: equal and unequal types of every
// kind (arithmetic with long and signed char, pointers at each level,
// classes, enumerations), top-level const and references that do not
// count, the const a pointer points through that does, objects and
// expressions as operands, type_info references kept and compared later,
// and before.
#include <typeinfo>
#include <stdio.h>

// Holds the source line of the earliest mismatch and stays zero while everything matches. CHECK
// and compare_at both set it only while it is zero, so later mismatches don't overwrite it, and
// main returns it as the exit status.
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct shape { int sides; };
struct other { int sides; };
enum colour { red, green };
enum size { small, large };
typedef shape shape_t;

// Compares through two reference parameters, so compare_at can confirm that operands handed on
// once more still give the same answer.
static bool same(const std::type_info &a, const std::type_info &b)
{
    return a == b;
}

// Takes the line as a parameter because __LINE__ used in here would name this function and not the
// comparison that called it.
static void compare_at(int line, const std::type_info &a, const std::type_info &b, bool expected, const char *what)
{
    bool equal = a == b;
    bool differs = a != b;
    // Three things must hold: == gives the expected answer, != gives the opposite one, and same()
    // agrees with ==. The first line to break one is kept.
    if ((equal != expected || differs == equal || same(a, b) != equal) && !first_failure)
        first_failure = line;
    printf("%-28s %d %d\n", what, equal, differs);
}
// Being a macro, it expands __LINE__ where it is used, so each comparison reports its own line.
#define compare(a, b, expected, what) compare_at(__LINE__, a, b, expected, what)

int main()
{
    int i = 0;
    unsigned u = 0;
    const int ci = 1;
    int &ri = i;
    double d = 0;
    char c = 0;
    int *pi = &i;
    int **ppi = &pi;
    shape s = { 3 };
    shape *ps = &s;
    other o = { 4 };
    colour col = red;
    compare(typeid(int), typeid(i), true, "int, int object");
    compare(typeid(int), typeid(ci), true, "const does not count");
    compare(typeid(int), typeid(ri), true, "a reference is its type");
    compare(typeid(int), typeid(u), false, "int, unsigned");
    compare(typeid(int), typeid(d), false, "int, double");
    compare(typeid(char), typeid(c), true, "char");
    compare(typeid(char), typeid(i), false, "char, int");
    compare(typeid(int *), typeid(pi), true, "int *");
    compare(typeid(int *), typeid(ppi), false, "int *, int **");
    compare(typeid(int **), typeid(ppi), true, "int **");
    const char *pcc = 0;
    char *const cpc = 0;
    // The const here belongs to the char pointed at, so it is part of the type. In the next case
    // it belongs to the pointer itself and is dropped.
    compare(typeid(const char *), typeid(char *), false, "pointer to const");
    compare(typeid(char *const), typeid(char *), true, "const pointer");
    compare(typeid(const char *const), typeid(pcc), true, "const pointer to const");
    compare(typeid(cpc), typeid(char *), true, "const pointer object");
    // Only the outermost const is ignored. This one sits a level down, on the pointer being
    // pointed at, so the types differ.
    compare(typeid(char *const *), typeid(char **), false, "pointer to const pointer");
    // The reference is removed first, which leaves const char * on both sides.
    compare(typeid(const char *&), typeid(const char *), true, "reference to pointer to const");
    compare(typeid(*pi), typeid(int), true, "dereferenced pointer");
    compare(typeid(shape), typeid(s), true, "class object");
    compare(typeid(shape_t), typeid(shape), true, "typedef of a class");
    compare(typeid(shape), typeid(o), false, "two classes of one layout");
    compare(typeid(shape *), typeid(ps), true, "class pointer");
    compare(typeid(shape), typeid(ps), false, "class, class pointer");
    // shape has no virtual functions, so typeid uses the static type of *ps and doesn't evaluate
    // the operand.
    compare(typeid(*ps), typeid(s), true, "class through a pointer");
    compare(typeid(colour), typeid(col), true, "enumeration");
    compare(typeid(colour), typeid(size), false, "two enumerations");
    compare(typeid(s.sides), typeid(int), true, "member");
    compare(typeid(i + 1), typeid(int), true, "expression");
    compare(typeid(i + 1.0), typeid(double), true, "converted expression");
    // The literal 0 is a null pointer constant and takes the type of the other branch, int *.
    compare(typeid(c == 0 ? pi : 0), typeid(int *), true, "conditional");
    // A comma expression has the type of its right operand, here double.
    compare(typeid((i, d)), typeid(double), true, "comma expression");
    long l = 0;
    unsigned long ul = 0;
    signed char sc = 0;
    long double ld = 0;
    long *pl = &l;
    // long and int are distinct types even on platforms where they have the same size.
    compare(typeid(long), typeid(int), false, "long, int");
    compare(typeid(long), typeid(l), true, "long object");
    compare(typeid(unsigned long), typeid(unsigned), false, "unsigned long, unsigned");
    compare(typeid(ul), typeid(unsigned long), true, "unsigned long object");
    compare(typeid(long *), typeid(int *), false, "long *, int *");
    compare(typeid(pl), typeid(long *), true, "long pointer");
    // Plain char is a third type beside signed char and unsigned char, whichever of them it
    // behaves like.
    compare(typeid(char), typeid(signed char), false, "char, signed char");
    compare(typeid(sc), typeid(signed char), true, "signed char object");
    compare(typeid(signed char), typeid(unsigned char), false, "signed, unsigned char");
    compare(typeid(signed int), typeid(int), true, "signed int is int");
    compare(typeid(long double), typeid(double), false, "long double, double");
    compare(typeid(ld), typeid(long double), true, "long double object");

    // type_info objects last until the program ends, so these references stay valid after the
    // typeid expressions that gave them.
    const std::type_info &kept = typeid(s);
    const std::type_info &global = typeid(other);
    CHECK(kept == typeid(shape) && global != kept && global == typeid(o));
    // The order of two different types is up to the implementation, so the check asks only that
    // exactly one direction holds. No type comes before itself.
    CHECK(kept.before(global) != global.before(kept) && !kept.before(kept));
    printf("kept %d %d, before %d %d\n", kept == typeid(shape), global != kept, kept.before(global) != global.before(kept),
           kept.before(kept));
    printf("first failure %d\n", first_failure);
    return first_failure;
}
