// Explicit template argument lists that are refused, with the exact message
// lines they give (compiled as "diag.cpp" after "#define QVNOH": a row's
// first line is line 2). An argument is reported once: by its own parse,
// or by the check of the parameter it is given for.
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

typedef DiagnosticRow Row;

#define TEMPLATES                                        \
    "template<int N> int v() { return N; }\n"            \
    "template<class T> int s() { return sizeof(T); }\n"

const Row rows[] = {
    {"an empty argument",
     TEMPLATES "int main() { return v<1,>(); }\n",
     {"diag.cpp (4):error C2059: syntax error : '>'   --2299"}},
    {"tokens left in an argument",
     TEMPLATES "int main() { return v<3 4>(); }\n",
     {"diag.cpp (4):error C2663: '' : function has error in parameters 1"}},
    {"a qualifier written twice",
     TEMPLATES "int main() { return s<const const int>(); }\n",
     {"diag.cpp (4):error C4114: same type qualifier 'const' used more than once"}},
    {"a type for a value parameter",
     TEMPLATES "int main() { return v<int>(); }\n",
     {"diag.cpp (4):error C2975: 'v': template parameter 1 'N' is invalid, it should be constant "
      "expression while compiling    --22",
      "        diag.cpp (2) : see declaration of 'template function v'"}},
    {"a variable's value for a value parameter",
     TEMPLATES "int gv = 3;\nint main() { return v<gv>(); }\n",
     {"diag.cpp (5):error C2975: 'v': template parameter 1 'N' is invalid, it should be constant "
      "expression while compiling    --22",
      "        diag.cpp (2) : see declaration of 'template function v'"}},
    {"a value for a type parameter",
     TEMPLATES "int main() { return s<3>(); }\n",
     {"diag.cpp (4):error C2974: 's': template parameter 1 'T' is invalid, it should be type   --333",
      "        diag.cpp (3) : see declaration of 'template function s'"}},
};

TEST(TemplateArgumentErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "template_argument_lists");
}

} // namespace
