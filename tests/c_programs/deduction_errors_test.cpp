// Function template calls that cannot be made, with the exact message lines
// they give, compiled as "diag.cpp" after a first line "#define QVNOH" (a
// row's first line is line 2).
#include <gtest/gtest.h>
#include <string>
#include "diagnostic_rows.h"

namespace {

// Checks what the compiler says when a call to a function template cannot be resolved, in two
// ways. A table covers fixed sources and compares their complete messages, most with a note
// pointing at the template. A second test builds its source at run time, because it needs a call
// with more arguments than anyone would write by hand, and looks only for the start of the one
// error it provokes.
typedef DiagnosticRow Row;

// The row with two uses of S::f expects the error and its note twice, since s.f and p->f are each
// reported although they stand on the same line. In the last row the first argument fixes T as
// int, so the second parameter becomes int * and the double * given for it is refused.
const Row rows[] = {
    {"a parameter that no argument mentions and that has no default",
     "template<class T> T make() { return T(); }\n"
     "int main() { return make(); }\n",
     {"diag.cpp (3):error C2783: 'template function make' : could not deduce template argument for 'T'   --11",
      "        diag.cpp (2) : see declaration of 'template function make'"}},
    {"a member function template named without a call, parenthesised or not",
     "struct S { template<class T> T f(T v) { return v; } };\n"
     "int main() { S s; S *p = &s; int x = (s.f); return x + p->f; }\n",
     {"diag.cpp (3):error C2244: 'template function S::f' : unable to resolve function overload",
      "        diag.cpp (2) : see declaration of 'template function S::f'",
      "diag.cpp (3):error C2244: 'template function S::f' : unable to resolve function overload",
      "        diag.cpp (2) : see declaration of 'template function S::f'"}},
    {"more explicit arguments than parameters",
     "template<class T> T id(T v) { return v; }\n"
     "int main() { return id<int, int>(1); }\n",
     {"diag.cpp (3):error C2977: 'id' : too many template arguments, not 2,  should be 1",
      "        diag.cpp (2) : see declaration of 'template function id'"}},
    {"a value given for a type parameter",
     "template<class T> T id(T v) { return v; }\n"
     "int main() { return id<3>(1); }\n",
     {"diag.cpp (3):error C2974: 'id': template parameter 1 'T' is invalid, it should be type   --333",
      "        diag.cpp (2) : see declaration of 'template function id'"}},
    {"a template-id parameter given a value that is no instance",
     "template<class T> struct box { T v; };\n"
     "template<class T> T open(box<T> b) { return b.v; }\n"
     "int main() { return open(3); }\n",
     {"diag.cpp (4):error C2665: 'open(int)' : none template can convert all parameter",
      "        diag.cpp (3) : see declaration of 'template function open'"}},
    {"the type deduced from the first argument does not take the second",
     "template<class T> T twice(T a, T *b) { return a + *b; }\n"
     "int main() { double d = 1; return twice(1, &d); }\n",
     {"diag.cpp (3):error C2665: 'twice(int,double *d)' : none template can convert all parameter",
      "        diag.cpp (2) : see declaration of 'template function twice'"}},
};

TEST(DeductionErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "deduction_errors");
}

// A pack of 128 elements is deduced; one more argument than the argument
// array holds refuses the template instead of writing past the array.
TEST(DeductionErrors, RefuseAPackBeyondTheArgumentArray)
{
    // Starts with one argument so that the loop can put a comma before each further one.
    std::string ones = "1";
    // Adds 128 more, for i from 1 to 128, which makes 129 arguments: one above the 128 that still
    // fit.
    for (int i = 1; i < 129; i++)
        ones += ",1";
    std::string source = "template<class... A> int count(A...) { return sizeof...(A); }\n"
                         "int main() { return count(" + ones + "); }\n";
    // The row keeps only a pointer into source, so that string must stay alive and unchanged until
    // the check below has run. The expected text stops after two of the 129 types.
    const SingleDiagnostic cases[] = {
        {source.c_str(), "(3):error C2665: 'count(int,int,"},
    };
    expect_single_diagnostics(cases, "deduction_limits");
}

}  // namespace
