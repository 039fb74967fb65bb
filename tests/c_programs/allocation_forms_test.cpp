// new, delete, the keyword casts and the type traits where the reference
// compiler has nothing to compare with: the diagnostics of erroneous
// sources, blocks that must not be allocated (a run-time count smaller than
// the initial values or the rows they fill, a count whose byte size
// overflows), a test build's
// compile and __is_convertible_to.
#include <gtest/gtest.h>
#include <string>
#include "c_program.h"
#include "test_files.h"

namespace {

// Checks how the compiler treats new, delete, casts and type traits, partly by the errors it
// reports and partly by running what it compiles. Erroneous sources are compiled one by one, and
// their diagnostics are searched for a text. The other tests compile a complete program whose main
// checks itself and returns 0 on success, then run the image and look at both the run status and
// that value. They share a fixture that provides a fresh folder around each test.
struct ErrorCase {
    const char *source;
    const char *message;    // a part of the message text
};

// The fixture's clean-up also runs when an assertion ends a test early, so the test bodies can use
// ASSERT_TRUE without removing the folder themselves.
class AllocationForms : public testing::Test {
protected:
    void SetUp() override { folder = set_up_install_folder("allocforms", INSTALL_MESSAGE_FILE); }
    void TearDown() override { remove_tree(folder); }
    // Set before each test and used again only to remove the folder. The tests do not read it.
    std::string folder;
};

TEST_F(AllocationForms, ErroneousSourcesGiveTheirDiagnostics)
{
    // Counts known at compile time are refused here, while the same mistake with a run-time count
    // gives a null pointer in the program below. For example, new int[1][2]{1, 2, 3} needs two
    // rows and has one, so it gets C2078. In new (v, w) int the block size counts as a parameter
    // too, which is why the message speaks of 3 for two written arguments.
    const ErrorCase cases[] = {
        { "int main() { int v = 1; delete v; return 0; }", "C4907" },
        { "int main() { int *p = new int[1]{1, 2}; return 0; }", "C2078: too many initializers    --7" },
        { "struct S { int a; }; int main() { S *p = new S(1, 2); return 0; }", "C2078: too many initializers    --7" },
        { "int main() { int n = 2; int (*p)[3] = new int[2][n]; return 0; }", "C2057" },
        { "int main() { int (*p)[2] = new int[2][2]{{1}, {2}, {3}}; return 0; }", "C2078: too many initializers" },
        { "int main() { int (*p)[2] = new int[1][2]{1, 2, 3}; return 0; }", "C2078: too many initializers" },
        { "int main() { int n = 2; int (*p)[2] = new int[n][2](1, 2); return p != 0; }",
          "C2075: '' : array initialization has not exact curly braces {}    --11" },
        { "int main() { int *p = new int[2.5]; return 0; }", "C2440" },
        { "int main() { int *p = new int[3; return 0; }", "C2143" },
        { "int main() { int *p = new (int; return 0; }", "C2143" },
        { "int main() { int x = 0; int *p = new x; return 0; }", "C2059" },
        { "int main() { int v = 1, w = 2; int *p = new (v, w) int; return 0; }",
          "C2662: 'operator new' : function cannot take 3 parameters" },
        { "int main() { return __is_class int; }", "C2059" },
        { "int main() { return __is_base_of(int 3); }", "C2059" },
        { "int main() { return __is_base_of(int, 3); }", "C2059" },
        { "int main() { double d = 1; return static_cast<int>(d; }", "C2143" },
        { "int main() { int v = 1; int &r = static_cast<int &>(v + 1); return r; }", "C2102" },
        { "struct A { int x; }; struct B { int y; }; int main() { A a; B *b = dynamic_cast<B *>(&a); "
          "return b != 0; }", "C2440: 'type cast' : cannot convert from 'struct A *a' to 'struct B *'    --33130" },
        { "int main() { return typeid(int).x; }", "C2065: 'type_info' : undeclared identifier" },
        { "struct type_info { int a, b; char k, s; }; int main() { return typeid(int.k; }", "C2143" },
        { "struct type_info { int a, b; char k, s; }; int main() { int i = 0; return typeid(i + 1.k; }",
          "C2143" },
        { "int main() { return static_cast<int>(int); }", "C2144: syntax error: it should be expression, not type" },
        { "struct A { int &r; }; int main() { A *p = new A; return p != 0; }",
          "C2512: 'A' : no appropriate default constructor available     --7" },
    };
    for (const ErrorCase &c : cases) {
        CProgram program;
        std::string source = std::string("#define QVNOH\n") + c.source + "\n";
        // Failing to compile is checked apart from the message, so a source that is accepted with
        // a mere warning is noticed as well.
        EXPECT_FALSE(compile_c_program(source, "errors.cpp", &program)) << c.source;
        EXPECT_NE(program.diagnostics.find(c.message), std::string::npos) << c.source << "\n"
                                                                        << program.diagnostics;
    }
}

// main's value is 0 when every check held, else the failing check's number.
const char *const kRunSource =
    "#define QVNOH\n"
    "struct S { int a; char c; };\n"
    "static int n_of(int v) { return v; }\n"
    "int main()\n"
    "{\n"
    "    int small = n_of(2);\n"
    "    int *p = new int[small]{1, 2, 3, 4};\n"
    "    if (p != 0) return 1;\n"
    "    int negative = n_of(-1);\n"
    "    if (new char[negative] != 0) return 2;\n"
    "    int huge = n_of(0x40000001);\n"
    "    if (new int[huge] != 0) return 3;\n"
    "    if (new S[huge] != 0) return 4;\n"
    "    unsigned wrap = 0x80000000u;\n"
    "    if (new short[wrap] != 0) return 5;\n"
    "    int exact = n_of(4);\n"
    "    int *q = new int[exact]{7, 8, 9, 10};\n"
    "    if (!q || q[0] != 7 || q[3] != 10) return 6;\n"
    "    delete[] q;\n"
    "    if (new S[small]{{1, 'a'}, {2}, {3}} != 0) return 7;\n"
    "    S *objs = new S[exact]{{1, 'a'}, {2}};\n"
    "    if (!objs || objs[0].c != 'a' || objs[1].a != 2 || objs[3].a != 0) return 8;\n"
    "    delete[] objs;\n"
    "    int one = n_of(1);\n"
    "    if (new int[one][2]{{1, 2}, {3, 4}} != 0) return 15;\n"
    "    if (new int[one][2]{1, 2, 3} != 0) return 16;\n"
    "    int (*rows)[2] = new int[small][2]{1, 2, 3};\n"
    "    if (!rows || rows[1][0] != 3 || rows[1][1] != 0) return 17;\n"
    "    delete[] rows;\n"
    "    int zero = n_of(0);\n"
    "    int *e = new int[zero];\n"
    "    delete[] e;\n"
    "    S *s = new S();\n"
    "    if (s->a != 0 || s->c != 0) return 7;\n"
    "    delete s;\n"
    "    return __is_convertible_to(int, double) != 1 ? 8\n"
    "         : __is_convertible_to(S *, void *) != 1 ? 9\n"
    "         : __is_convertible_to(void *, S *) != 0 ? 10\n"
    "         : __is_convertible_to(S, int) != 0 ? 11\n"
    "         : __is_convertible_to(S, S) != 1 ? 12\n"
    "         : __is_convertible_to(int *, int *) != 1 ? 13\n"
    "         : __is_convertible_to(int *, char *) != 0 ? 14 : 0;\n"
    "}\n";

// The huge counts are chosen so that the byte size wraps in 32 bits: 0x40000001 ints of 4 bytes
// come to 4, and 0x80000000 shorts come to 0. A size computed without an overflow check would look
// small enough to allocate. The list {1, 2, 3} for rows of two ints needs two rows, so it gives
// null for a count of 1. For a count of 2 it puts 3 into rows[1][0] and zero after it.
TEST_F(AllocationForms, BlocksThatCannotHoldTheirElementsAreNotAllocated)
{
    CProgram program;
    ASSERT_TRUE(compile_c_program(kRunSource, "blocks.cpp", &program)) << program.diagnostics;
    // Starts at a value that main never returns, so a run that stores nothing fails the comparison
    // with 0.
    int result = -1;
    EXPECT_EQ(QV_RUN_EXE, run_c_image(program, &result));
    EXPECT_EQ(0, result);
    // A test build calls the tracked allocators (rows 4 and 5), bound to
    // the library's own functions also where the library is linked in.
    CProgram tracked;
    // The same program is compiled a second time with one more define in front, so both builds
    // must pass identical checks.
    ASSERT_TRUE(compile_c_program(std::string("#define QVTEST\n") + kRunSource, "blocks.cpp", &tracked))
        << tracked.diagnostics;
    // The first run left 0 here, which would let the second check pass even if the second run
    // stored nothing.
    result = -1;
    EXPECT_EQ(QV_RUN_EXE, run_c_image(tracked, &result));
    EXPECT_EQ(0, result);
}

// new S[n](args) constructs every element from the arguments, evaluated
// once per element; a class without constructors copies its argument.
// (The form is this compiler's own: g++ refuses it.)
TEST_F(AllocationForms, ArrayNewWithArgumentsConstructsEveryElement)
{
    // With n equal to 3 the second argument takes the values 0, 1 and 2, so the elements become
    // 10, 11 and 12 and seq ends at 3. If the arguments were evaluated just once, k[2].v would be
    // 10 and seq 1. The empty parentheses choose the constructor without parameters, which raises
    // made from 3 to 5. The final comparison of gone with 5 shows that both delete[] calls
    // destroyed every element.
    const char *source =
        "#define QVNOH\n"
        "static int made, gone;\n"
        "struct K { int v; K(int a, int b) : v(a * 10 + b) { made++; } K() : v(-1) { made++; }\n"
        "    ~K() { gone++; } };\n"
        "struct P { int a, b; };\n"
        "static int n_of(int v) { return v; }\n"
        "int main()\n"
        "{\n"
        "    int n = n_of(3), seq = 0;\n"
        "    K *k = new K[n](1, seq++);\n"
        "    if (!k || k[0].v != 10 || k[2].v != 12 || seq != 3 || made != 3) return 1;\n"
        "    delete[] k;\n"
        "    if (gone != 3) return 2;\n"
        "    K *e = new K[2]();\n"
        "    if (e[1].v != -1 || made != 5) return 3;\n"
        "    delete[] e;\n"
        "    P proto = { 4, 5 };\n"
        "    P *p = new P[n](proto);\n"
        "    if (!p || p[0].a != 4 || p[2].b != 5) return 4;\n"
        "    delete[] p;\n"
        "    return gone == 5 ? 0 : 5;\n"
        "}\n";
    CProgram program;
    ASSERT_TRUE(compile_c_program(source, "args.cpp", &program)) << program.diagnostics;
    int result = -1;
    // The status is compared first, so a program that did not run properly is told apart from one
    // whose own check failed.
    EXPECT_EQ(QV_RUN_EXE, run_c_image(program, &result));
    EXPECT_EQ(0, result);
}

// A braced list for a class with virtual functions and no constructors
// (not an aggregate for the reference compiler) fills its members and
// keeps its table pointer, for new, for `=` and for a direct list.
TEST_F(AllocationForms, ListsFillClassesWithTablesMemberByMember)
{
    // Each object adds two digits to v: w gives 12, the allocated object 34, d gives 30 and g
    // gives 56, which together make 12343056. The 30 shows that a member without a value in the
    // list becomes zero. The calls go through pointers to a class with a virtual function, so a
    // list that overwrote the table pointer would break them. The global g covers the same form
    // outside a function.
    const char *source =
        "#define QVNOH\n"
        "struct V { int a, b; virtual int f() { return a * 10 + b; } };\n"
        "V g = { 5, 6 };\n"
        "int main()\n"
        "{\n"
        "    V w = { 1, 2 };\n"
        "    V d{ 3 };\n"
        "    V *p = new V{ 3, 4 };\n"
        "    V *q = &w, *r = &d, *s = &g;\n"
        "    int v = q->f() * 1000000 + p->f() * 10000 + r->f() * 100 + s->f();\n"
        "    delete p;\n"
        "    return v == 12343056 ? 0 : 1;\n"
        "}\n";
    CProgram program;
    ASSERT_TRUE(compile_c_program(source, "lists.cpp", &program)) << program.diagnostics;
    int result = -1;
    EXPECT_EQ(QV_RUN_EXE, run_c_image(program, &result));
    EXPECT_EQ(0, result);
}

// typeid writes the type's record, base kind and pointer levels into a
// type_info object; equal types give equal fields.
TEST_F(AllocationForms, TypeidDescribesTheType)
{
    // The source declares type_info itself, because typeid needs it: without it the compiler
    // reports an undeclared identifier, as one of the error cases shows. Types and expressions are
    // compared in pairs, so no particular field value is fixed except the pointer levels and the
    // non-zero record of a class. A reference to int has to look like int, with no pointer level.
    // S and E must have different records, and int and char different kinds.
    const char *source =
        "#define QVNOH\n"
        "struct type_info { int head; int record; unsigned char kind, stars; short pad; };\n"
        "struct S { int a; };\n"
        "enum E { one };\n"
        "int main()\n"
        "{\n"
        "    S s; E e = one; int i = 0; int &r = i; double *dp = 0;\n"
        "    if (typeid(int).kind != typeid(i).kind || typeid(int).stars != 0) return 1;\n"
        "    if (typeid(int *).stars != 1 || typeid(dp).stars != 1 || typeid(dp).kind != typeid(double).kind) return 2;\n"
        "    if (typeid(S).record == 0 || typeid(S).record != typeid(s).record) return 3;\n"
        "    if (typeid(E).record != typeid(e).record || typeid(E).record == typeid(S).record) return 4;\n"
        "    if (typeid(r).stars != 0 || typeid(r).kind != typeid(int).kind) return 5;\n"
        "    if (typeid(int).kind == typeid(char).kind) return 6;\n"
        "    const type_info &t = typeid(S);\n"
        "    return t.record == typeid(s).record ? 0 : 7;\n"
        "}\n";
    CProgram program;
    ASSERT_TRUE(compile_c_program(source, "typeid.cpp", &program)) << program.diagnostics;
    int result = -1;
    EXPECT_EQ(QV_RUN_EXE, run_c_image(program, &result));
    // A value from 1 to 7 names the comparison in main that did not hold.
    EXPECT_EQ(0, result);
}

}  // namespace
