// Calls of overloaded functions that no candidate takes, or that two
// candidates take at the same cost, and the exact message lines ("y.err"
// lines, notes included) of each. Every source is compiled as "diag.cpp"
// after a first line "#define QVNOH", so the first line of a row's source
// is line 2.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

// Compiles small programs whose overloaded calls cannot be resolved and compares the reported
// lines with the expected ones. Each row of the table holds a title, a source and its message
// lines, and the one test passes the whole table to expect_diagnostic_rows, so a new case needs
// only a new row. The rows cover free functions, members, a variadic candidate and a function
// pointer initialised from an overloaded name. The initialiser registers the library environment
// before the tests run, and GoogleTest then owns the object.
testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

typedef DiagnosticRow Row;

// In the first row each candidate needs one int to double conversion, f(int,double) for the second
// argument and f(double,int) for the first, so neither is cheaper and C2668 follows. Its last note
// repeats the call, not a declaration. The C2665 and C2244 rows carry a single note, which names
// the candidate declared last, whichever was closer. In the variadic row v(1, 2) and v(1, 2, 3)
// resolve, and only v("x") is reported. Line numbers are one higher than in the row's source
// because of the added first line, so inserting a line moves them.
const Row rows[] = {
    {"two candidates at the same cost",
     "int f(int a, double b) { return 1; }\n"
     "int f(double a, int b) { return 2; }\n"
     "int main(void) {\n"
     "    return f(1, 1);\n"
     "}\n",
     {"diag.cpp (5):error C2668: 'f(int,int)' : ambiguous call to overloaded function",
      "        diag.cpp (3) : see declaration of 'int f(double a,int b)'",
      "        diag.cpp (2) : see declaration of 'f(int,int)'"}},
    {"more arguments than any candidate takes",
     "int g(int a) { return 1; }\n"
     "int g(int a, int b) { return 2; }\n"
     "int main(void) {\n"
     "    int r = g(1, 2, 3);\n"
     "    return r;\n"
     "}\n",
     {"diag.cpp (5):error C2665: 'g(int,int,int)' : none template can convert all parameter",
      "        diag.cpp (3) : see declaration of 'int g(int a,int b)'"}},
    {"a pointer no candidate converts",
     "int h(int *p) { return 1; }\n"
     "int h(double *p) { return 2; }\n"
     "int main(void) {\n"
     "    char *c = 0;\n"
     "    return h(c);\n"
     "}\n",
     {"diag.cpp (6):error C2665: 'h(char *c)' : none template can convert all parameter",
      "        diag.cpp (3) : see declaration of 'int h(double *p)'"}},
    {"an rvalue for the only non-const reference",
     "int r(int &a) { return a; }\n"
     "int r(int &a, int b) { return a + b; }\n"
     "int main(void) {\n"
     "    return r(3);\n"
     "}\n",
     {"diag.cpp (5):error C2665: 'r(int)' : none template can convert all parameter",
      "        diag.cpp (3) : see declaration of 'int r(int &a,int b)'"}},
    {"a member call without arguments",
     "struct A { int m(int a) { return a; } int m(int a, int b) { return a + b; } };\n"
     "int main(void) {\n"
     "    A a;\n"
     "    return a.m();\n"
     "}\n",
     {"diag.cpp (5):error C2665: 'm()' : none template can convert all parameter",
      "        diag.cpp (2) : see declaration of 'int A::m(int a,int b)'"}},
    {"a member call two candidates take at the same cost",
     "struct A { int m(int a, double b) { return 1; } int m(double a, int b) { return 2; } };\n"
     "int main(void) {\n"
     "    A a;\n"
     "    return a.m(1, 1);\n"
     "}\n",
     {"diag.cpp (5):error C2668: 'm(int,int)' : ambiguous call to overloaded function",
      "        diag.cpp (2) : see declaration of 'int A::m(double a,int b)'",
      "        diag.cpp (2) : see declaration of 'm(int,int)'"}},
    {"a variadic candidate against an exact one",
     "int v(int a, ...) { return 1; }\n"
     "int v(double a, int b) { return 2; }\n"
     "int main(void) {\n"
     "    return v(1, 2) + v(1, 2, 3) + v(\"x\");\n"
     "}\n",
     {"diag.cpp (5):error C2665: 'v(char *)' : none template can convert all parameter",
      "        diag.cpp (3) : see declaration of 'int v(double a,int b)'"}},
    {"no overload of the pointer's type",
     "int g(int a) { return 1; }\n"
     "int g(int a, int b) { return 2; }\n"
     "int main(void) {\n"
     "    int (*p)(double) = g;\n"
     "    return 0;\n"
     "}\n",
     {"diag.cpp (5):error C2244: 'int g(int a,int b)' : unable to resolve function overload",
      "        diag.cpp (3) : see declaration of 'int g(int a,int b)'"}},
};

TEST(OverloadErrors, AreReportedWithTheCandidates)
{
    expect_diagnostic_rows(rows, "ovldiag");
}

}  // namespace
