// Template parameter lists and function template parameter lists that are
// refused, and redeclarations whose lists disagree, with the exact message
// lines they give (compiled as "diag.cpp" after "#define QVNOH": a row's
// first line is line 2). Each error leaves the declaration readable: no
// message follows from the recovery.
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

// Checks the compiler's messages for faulty template parameter lists by running small sources and
// comparing the text they give. The cases are data: one table holds single declarations that are
// wrong on their own, the other holds pairs where the second declaration clashes with the first.
// Each test hands one table and a label to expect_diagnostic_rows, so a further case needs a row
// and no new code.
typedef DiagnosticRow Row;

// A row is a title, the source and the message lines wanted. The faulty declaration is the
// source's first line throughout this table, hence (2) in each message. Where two lines are
// wanted, the indented one is the note that belongs to the message above it. Parameter numbers
// count from 1: in f(T a = 1, T b) the default is missing for b, which is parameter 2.
const Row list_rows[] = {
    {"two parameters of one name",
     "template<class T, class T> class X;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2573: 'T' : redefinition of default parameter : parameter 1      --34202",
      "        diag.cpp (2) : see declaration of 'typename T'"}},
    {"a keyword as a parameter's name",
     "template<class T, int for> class X;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2115: 'for' : incompatible types   --34202"}},
    {"a stray token before a type parameter's name",
     "template<class *T> class X;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2059: syntax error : '*'   --34202"}},
    {"a missing comma",
     "template<class T class U> class X;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2143: syntax error : missing ',' before 'class'     --34201"}},
    {"a function parameter without a default after one with",
     "template<class T> void f(T a = 1, T b);\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2548: 'b' : missing default parameter for parameter 2    --34204"}},
    {"a pack expansion of a parameter that is no pack",
     "template<class T> void f(T... a);\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C3543: 'T...': cnnnot include parameter pack"}},
    {"a pack used without expansion",
     "template<class... T> void f(T a);\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C3520: 'T': here must extend context parameter pack    --34203"}},
    {"a comma before the closing parenthesis",
     "template<class T> void f(T a,);\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2059: syntax error : ');'   --34201"}},
    {"a qualifier written twice",
     "template<class T> void f(const const T a);\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C4114: same type qualifier 'const' used more than once"}},
};

const Row redeclaration_rows[] = {
    {"a type parameter redeclared as a value",
     "template<class T> class X;\n"
     "template<int N> class X;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C3855: 'X': template parameter 'T' do not match",
      "        diag.cpp (2) : see declaration of 'template class X'"}},
    {"a default given twice",
     "template<class T = int> class X;\n"
     "template<class T = int> class X {};\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2573: 'T' : redefinition of default parameter : parameter 1      --34204",
      "        diag.cpp (3) : see declaration of 'typename T'"}},
    {"a value parameter's default given twice under new names",
     "template<class T, int N = 2> struct A;\n"
     "template<class U, int M = 2> struct A {};\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2573: 'M' : redefinition of default parameter : parameter 2      --34204",
      "        diag.cpp (3) : see declaration of 'int M'"}},
};

TEST(TemplateParameterErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(list_rows, "template_parameter_lists");
}

TEST(TemplateParameterErrors, RedeclarationsThatDisagree)
{
    expect_diagnostic_rows(redeclaration_rows, "template_parameter_redeclarations");
}

} // namespace
