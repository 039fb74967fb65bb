// Erroneous lambdas and module loads with the exact "y.err" lines they
// give; a module that loads itself ends with a diagnostic, and a load whose
// module is missing leaves the pointer null at run time.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

// Compiles small C++ sources with lambdas or module loads and checks what the compiler reports
// about them. The table pairs each source with the diagnostic lines it must give, and one test
// hands the whole table to a shared helper. The tests after it build their own programs, because
// they need something a row cannot express: a long source that fills the lambda table, a module
// file on disk, or a compiled image that is run. Those that need a folder set it up first and
// remove it at the end.
typedef DiagnosticRow Row;

// Sources are compiled as "diag.cpp" after a first line "#define QVNOH".
const Row rows[] = {
    {"undeclared capture",
     "int main() {\n"
     "    return [q]() { return 1; }();\n"
     "}\n",
     {"diag.cpp (3):error C3481: 'q':  not found lambda capture variable"}},
    {"name captured twice",
     "int main() {\n"
     "    int x = 1;\n"
     "    return [x, x]() { return x; }();\n"
     "}\n",
     {"diag.cpp (4):error C3483: 'x':  is already a part of capture list"}},
    {"&name after the default &",
     "int main() {\n"
     "    int x = 1;\n"
     "    return [&, &x]() { return x; }();\n"
     "}\n",
     {"diag.cpp (4):error C3488: cannot use '&x'"}},
    {"name after the default =",
     "int main() {\n"
     "    int x = 1;\n"
     "    return [=, x]() { return x; }();\n"
     "}\n",
     {"diag.cpp (4):error C3489: must use '&x'"}},
    {"global captured",
     "int g = 3;\n"
     "int main() {\n"
     "    return [g]() { return g; }();\n"
     "}\n",
     {"diag.cpp (4):error C3480: 'g':  lambda capture variable must be in the scope of a closed "
      "function"}},
    {"member captured",
     "struct S { int m; int f() { return [m]() { return m; }(); } };\n"
     "int main() { S s; s.m = 1; return s.f(); }\n",
     {"diag.cpp (2):error C3480: 'm':  lambda capture variable must be in the scope of a closed "
      "function"}},
    // A nested lambda capturing a local of the function around the lambda
    // it is written in; the capture of the lambda's own capture passes.
    {"local of an outer function captured",
     "int main() {\n"
     "    int k = 3, j = 1;\n"
     "    auto a = [j]() {\n"
     "        auto b = [k, j]() { return k + j; };\n"
     "        return b();\n"
     "    };\n"
     "    return a();\n"
     "}\n",
     {"diag.cpp (5):error C3493: cannot capture 'k'"}},
    // The same when the enclosing lambda's body is only compiled later (a
    // written result type); a local of that body of the same name passes.
    {"local of an outer function captured in a lambda with a result type",
     "int main() {\n"
     "    int k = 3;\n"
     "    auto a = []() -> int { int j = 2; return [j]() { return j; }() + [k]() { return k; }(); };\n"
     "    auto b = []() -> int { int k = 5; return [k]() { return k; }(); };\n"
     "    return a() + b();\n"
     "}\n",
     {"diag.cpp (4):error C3493: cannot capture 'k'"}},
    // Class-typed and pointer-typed locals of the outer function: the
    // diagnostic alone, the body's uses of the name report nothing more.
    {"class local of an outer function captured",
     "struct point { int x, y; };\n"
     "int main() {\n"
     "    point p = {1, 2};\n"
     "    int j = 1;\n"
     "    auto a = [j]() {\n"
     "        auto b = [p, j]() { return p.x + j; };\n"
     "        return b();\n"
     "    };\n"
     "    point *q = &p;\n"
     "    auto c = []() -> int { return [q]() { return q->y; }(); };\n"
     "    return a() + c();\n"
     "}\n",
     {"diag.cpp (7):error C3493: cannot capture 'p'",
      "diag.cpp (11):error C3493: cannot capture 'q'"}},
    {"list opening with a comma",
     "int main() {\n"
     "    int x = 1;\n"
     "    int y = [, x]() { return x; }();\n"
     "    return y;\n"
     "}\n",
     {"diag.cpp (4):error C2059: syntax error : ','   --41301"}},
    {"list ending in a comma",
     "int main() {\n"
     "    int x = 1;\n"
     "    return [=, ]() { return x; }();\n"
     "}\n",
     {"diag.cpp (4):error C2059: syntax error : ']'   --41301"}},
    {"capturing lambda to a function pointer",
     "int apply(int (*f)(int), int v) { return f(v); }\n"
     "int main() {\n"
     "    int k = 2;\n"
     "    int (*fp)(int) = [k](int x) { return x + k; };\n"
     "    return apply([k](int x) { return x - k; }, 1) + fp(1);\n"
     "}\n",
     {"diag.cpp (5):error C2440: '=' : cannot convert from 'int lamb_0000012(int x)' to 'int (int) *fp'    --1903",
      "        diag.cpp (5) : see declaration of 'int lamb_0000012(int x)'",
      "        diag.cpp (5) : see declaration of 'int (int) *fp'",
      "diag.cpp (6):error C2664: 'int lamb_0000014(int x)' : cannot convert parameter 1 from 'int lamb_0000014(int x)' to 'int (int) *f'     --3813",
      "        diag.cpp (2) : see declaration of 'int lamb_0000014(int x)'",
      "        diag.cpp (6) : see declaration of 'int lamb_0000014(int x)'"}},
    {"capturing lambda object assigned (its copy assignment is deleted)",
     "int main() {\n"
     "    int k = 7;\n"
     "    auto f = [&](int v) { return v + k; };\n"
     "    auto g = f;\n"
     "    decltype(f) *pf = &g;\n"
     "    g = f;\n"
     "    *pf = f;\n"
     "    return 0;\n"
     "}\n",
     {"diag.cpp (7):error C2280: 'lamb_0000011' : try to use deleted function    --41305",
      "        diag.cpp (4) : see declaration of 'lamb_0000011'",
      "diag.cpp (8):error C2280: 'lamb_0000011' : try to use deleted function    --41305",
      "        diag.cpp (4) : see declaration of 'lamb_0000011'"}},
    {"this captured by reference",
     "struct s {\n"
     "    int v;\n"
     "    int f() { return [&this]() { return v; }(); }\n"
     "};\n"
     "int main() { s a; a.v = 1; return a.f(); }\n",
     {"diag.cpp (4):error C2059: syntax error : 'this'   --41301"}},
    {"object member in a lambda without this",
     "struct gauge {\n"
     "    int v;\n"
     "    int get() { return v; }\n"
     "    int run() { return [](int x) { return x + v; }(1) + []() { return get(); }(); }\n"
     "};\n"
     "int main() { gauge a; a.v = 1; return a.run(); }\n",
     {"diag.cpp (5):error C2065: 'this' : undeclared identifier   --41306",
      "diag.cpp (5):error C2065: 'this' : undeclared identifier   --41306"}},
    // A default capture compiles the body once beforehand: the lambdas
    // nested in it report once, and a failed result deduces int.
    {"lambdas nested in lambdas with default captures report once",
     "int main() {\n"
     "    int a = 1;\n"
     "    auto f = [=]() {\n"
     "        auto g = [&]() { return a + undeclared_name; };\n"
     "        return g();\n"
     "    };\n"
     "    auto h = [&]() { auto k = [=]() { return zz; }; return k(); };\n"
     "    return f() + h();\n"
     "}\n",
     {"diag.cpp (5):error C2065: 'undeclared_name' : undeclared identifier   --1986",
      "diag.cpp (8):error C2065: 'zz' : undeclared identifier   --1986"}},
    // A capturing lambda's objects have no default constructor: an array
    // of them needs an element for each.
    {"array of capturing lambda objects without elements",
     "int main() {\n"
     "    int k = 7;\n"
     "    auto f = [k](int v) { return v + k; };\n"
     "    decltype(f) none[2];\n"
     "    decltype(f) some[3] = { f, f };\n"
     "    decltype(f) all[2] = { f, f };\n"
     "    return all[1](2);\n"
     "}\n",
     {"diag.cpp (5):error C2280: 'lamb_0000011' : try to use deleted function    --13",
      "        diag.cpp (4) : see declaration of 'lamb_0000011'",
      "diag.cpp (6):error C2280: 'lamb_0000011' : try to use deleted function    --13",
      "        diag.cpp (4) : see declaration of 'lamb_0000011'"}},
    // A function template whose result is a capturing lambda's type
    // returns a number or another lambda's object of the same layout.
    {"number returned for a lambda object",
     "template<class F> F bad(F f) { return 0; }\n"
     "int main() {\n"
     "    int k = 3;\n"
     "    auto f = [k](int x) { return x + k; };\n"
     "    return bad(f)(1);\n"
     "}\n",
     {"diag.cpp (2):error C2440: 'return' : cannot convert from 'int' to 'int stdcall (int x) *'    --4108",
      "        diag.cpp (6) : while compiling template instance 'int stdcall (int x) *bad<0tp340.12.1.0.0.0>(int "
      "stdcall (int x) *f)'"}},
    {"other lambda's object returned",
     "template<class F, class G> F other(F f, G g) { return g; }\n"
     "int main() {\n"
     "    int k = 3;\n"
     "    auto f = [k](int x) { return x + k; };\n"
     "    auto g = [k](int x) { return x - k; };\n"
     "    return other(f, g)(1);\n"
     "}\n",
     {"diag.cpp (2):error C2440: 'return' : cannot convert from 'int stdcall (int x) *g' to 'int stdcall (int "
      "x) *'    --4108",
      "        diag.cpp (2) : see declaration of 'int stdcall (int x) *g'",
      "        diag.cpp (7) : while compiling template instance 'int stdcall (int x) *other<0tp452.12.1.0.0.0,"
      "0tp676.12.1.0.0.0>(int stdcall (int x) *f,int stdcall (int x) *g)'"}},
    {"module mode above 3",
     "int main() {\n"
     "    void *p;\n"
     "    p = <mod.cpp> 7;\n"
     "    return 0;\n"
     "}\n",
     {"diag.cpp (4):error C4092: module load mode must be 0, 1, 2 or 3; mode 0 is used"}},
    {"module without a name",
     "int main() {\n"
     "    void *p;\n"
     "    p = <>;\n"
     "    return 0;\n"
     "}\n",
     {"diag.cpp (4):error C2059: syntax error : '>'   --41201"}},
    {"module to compile now missing",
     "int main() {\n"
     "    void *p;\n"
     "    p = <nowhere.cpp> 1;\n"
     "    return 0;\n"
     "}\n",
     {"diag.cpp (4):error C3007: file not found: nowhere.cpp     --41201"}},
    {"name captured twice by a lambda that initialises an auto variable",
     "int main() {\n"
     "    int x = 1;\n"
     "    auto l = [&x, &x]() { return x; };\n"
     "    return l();\n"
     "}\n",
     {"diag.cpp (4):error C3483: 'x':  is already a part of capture list"}},
};

// Takes the path by value, so the replacement works on a copy and the caller's string keeps its
// backslashes. The result is used inside source text and in an expected message, while the file
// itself is opened through the unconverted name. A path such as a\b\self.cpp comes back as
// a/b/self.cpp.
std::string forward_slashes(std::string path)
{
    // The loop variable is a reference, so the assignment changes the string itself. Each
    // character is replaced by exactly one other, so the length stays the same, and an empty path
    // passes through untouched.
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// A new case needs only a new row: a title, the source and the expected lines in order. Line
// numbers in the messages are one higher than in the row's own text because of the added first
// line. In "name captured twice" the faulty capture list is on the third line of the source, so
// the message says (4). The indented "see declaration" and "while compiling" lines are entries of
// their own and follow the error they belong to.
TEST(LambdaModuleDiagnostics, Rows)
{
    // Several rows contain generated names, such as lamb_0000012 or the template arguments in
    // bad<...>, as part of the expected text. A change in how the compiler numbers its lambdas or
    // writes instance names therefore shows up here, even when the errors themselves are still the
    // right ones.
    expect_diagnostic_rows(rows, "lamdiag");
}

// Outer-capture marks made while a lambda's body is compiled beforehand
// take rows of the lambda table: the lambda's own row still finds room (a
// malformed nested capture list after many lambdas wrote past the table).
TEST(LambdaModuleDiagnostics, LambdaRowsKeepRoomAfterTheDiscoveryCompile)
{
    // The order of the text matters. A long run of lambdas comes first, with copied, referenced
    // and default captures, so that the table already holds many rows when the compiler meets the
    // malformed list. That list, [ , &seen], stands inside the body of another capturing lambda,
    // which is what brings in the marks for outer captures. Shortening the text or moving the
    // nested lambda to the front would take away the condition being tested. The source is only
    // compiled, so the values in its CHECK lines are never computed.
    const char *source =
        "#define QVNOH\n"
        "int main()\n"
        "{\n"
        "    CHECK([](int x) { return x * 2; }(21) == 42);\n"
        "    auto add = [](int a, int b) { return a + b; };\n"
        "    CHECK([]() { return 5; }() == 5);\n"
        "    CHECK(apply([](int x) { return x + 1; }, 9) == 10);\n"
        "    auto plus_k = [k](int x) { return x + k; };\n"
        "    CHECK(plus_k(1) == 6 && [k](int x) { return x + k; }(1) == 101);\n"
        "    auto doubled = [plus_k](int x) { return plus_k(x) * 2; };\n"
        "    auto tripled = [&plus_k](int x) { return plus_k(x) * 3; };\n"
        "    auto both = [=](int x) { return plus_k(x) + doubled(x); };\n"
        "    auto all = [&](int x) { return tripled(x) + both(x); };\n"
        "    auto bump = [calls]() mutable { return ++calls; };\n"
        "    auto bump_again = [&ref_to_bump]() { return ref_to_bump(); };\n"
        "    // A lambda bound to a reference lives on in a lambda object of its own.\n"
        "    const auto &bound = [k](int x) { return x + k; };\n"
        "    auto &&bound_counter = [calls]() mutable { return ++calls; };\n"
        "    auto add_to = [&added](int d) { added += d; return added; };\n"
        "    struct holder {\n"
        "        int before;\n"
        "          held_copy.before == 1 && held_copy.after == 2);\n"
        "    int *at = values;\n"
        "    auto second = [at]() { return at[1]; };\n"
        "    auto fill = [&values](int v) { for (int i = 0; i < 4; i++) values[i] = v + i; };\n"
        "    fill(10);\n"
        "    auto half = [](int x) { return x / 2.0; };\n"
        "    CHECK(half(3) == 1.5 && *[&values](int i) { return &values[i]; }(2) == 12);\n"
        "    auto ratio = [](int x, int y) -> double { return x; };\n"
        "    double (*as_pointer)(int) = [](int x) -> double { return x / 4.0; };\n"
        "    CHECK(ratio(1, 2) == 1.0 && as_pointer(3) == 0.75);\n"
        "    CHECK([k](int x) -> char { return (char)(x + k); }(-35) == 'A');\n"
        "    auto sign = [](int x) { if (x < 0) return -1; if (x > 0) return 1; return 0; };\n"
        "    CHECK(sign(-4) == -1 && sign(0) == 0 && sign(8) == 1);\n"
        "    int outer_value = 4, seen = 0;\n"
        "    int nested = [outer_value, &seen]() {\n"
        "        return [ , &seen]() { seen = 2; return outer_value * 10; }();\n"
        "    }();\n";
    CProgram program;
    // The text is not a complete program: the braces of main and of struct holder are opened and
    // never closed. The compile has to fail, and what matters is that it comes back with an
    // ordinary result after working through all the lambdas.
    EXPECT_FALSE(compile_c_program(source, "rows.cpp", &program));
    // Only the code C1075 is looked for, anywhere in the diagnostics, because the text also uses
    // names it does not declare and may draw other messages. The full diagnostics are printed when
    // the code is absent.
    EXPECT_NE(std::string::npos, program.diagnostics.find("C1075")) << program.diagnostics;
}

// A module compiled during the compile that loads itself is refused where
// it loads itself again, and the outer load reports the module's errors.
TEST(LambdaModuleDiagnostics, ModuleThatLoadsItselfEnds)
{
    // The folder must exist before the source is built, since its name becomes part of the load
    // statement. The file name is appended without a separator, so the returned string has to end
    // in one for the file to lie inside the folder.
    std::string folder = set_up_install_folder("lamself", INSTALL_MESSAGE_FILE);
    std::string path = forward_slashes(folder + "self.cpp");
    // One string serves as both the program being compiled and the module on disk, which is what
    // makes the load circular: the outer text loads the file, and the file contains the same load.
    // Mode 1 asks for the module to be compiled during the compile. The load is on the fourth
    // line, after the define, main and the declaration of p, so the expected message carries (4).
    std::string source = "#define QVNOH\nint main() {\n    void *p;\n    p = <" + path +
                         "> 1;\n    return 0;\n}\n";
    // Binary mode writes the newlines as they are, so the file holds the same bytes as the string
    // given to the compiler.
    FILE *f = fopen((folder + "self.cpp").c_str(), "wb");
    // Without the file the load would end in a different error, so the test stops here instead of
    // comparing the wrong message.
    ASSERT_NE(f, nullptr);
    fwrite(source.data(), 1, source.size(), f);
    // Closing flushes the buffered text to disk. It has to come before the compile, which reads
    // the file when it reaches the load.
    fclose(f);
    CProgram program;
    EXPECT_FALSE(compile_c_program(source, "self.cpp", &program));
    // The single expected line belongs to the outer load. It repeats the path with forward
    // slashes, just as the source spells it between the angle brackets, so it is built from the
    // converted path and not from the folder name.
    std::vector<std::string> expected = {"self.cpp (4):error C1109: there are errors in file: " + path +
                                         ". see \"y.err\"     --41201"};
    // The whole list is compared, so an additional line fails the test just as a missing one does.
    // Errors from the inner compile must not turn up in the outer program's list as lines of their
    // own.
    EXPECT_EQ(expected, diagnostic_lines(program.diagnostics));
    remove_tree(folder);
}

// Mode 2 records the path: the loader finds no module and the pointer the
// load was stored into becomes null, without a prompt.
TEST(LambdaModuleDiagnostics, MissingModuleLeavesNull)
{
    // Nothing is written into this folder, and absent_module.cpp is a bare name that the test
    // never creates.
    std::string folder = set_up_install_folder("lamrun", INSTALL_MESSAGE_FILE);
    CProgram program;
    // The missing file must not stop the compile in mode 2, whereas the table row that loads
    // nowhere.cpp in mode 1 expects C3007 at compile time. The pointer starts as 1, so it can only
    // be null afterwards if the load stored null into it. The program then returns 7, and it
    // returns 1 if the pointer is anything else. An assertion is used because there is no image to
    // run after a failed compile.
    ASSERT_TRUE(compile_c_program("#define QVNOH\n"
                                  "int main() {\n"
                                  "    void *p = (void *)1;\n"
                                  "    p = <absent_module.cpp> 2;\n"
                                  "    return p == 0 ? 7 : 1;\n"
                                  "}\n",
                                  "load.cpp", &program))
        << program.diagnostics;
    // Zero is neither of the two values main can return, so a run that delivers no result cannot
    // pass for a success.
    int result = 0;
    run_c_image(program, &result);
    // A value of 1 here would mean that the failed load left the pointer non-null.
    EXPECT_EQ(7, result);
    remove_tree(folder);
}

}  // namespace
