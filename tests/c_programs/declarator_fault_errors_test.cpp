// Declarations that looked like others and the exact message lines they
// give, compiled as "diag.cpp" after a first line "#define QVNOH" (a row's
// first line is line 2).
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

typedef DiagnosticRow Row;

const Row rows[] = {
    {"constructor declared with an expression for its parameters",
     "struct T { T(1 + 2); };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2059: syntax error : 'constant: 1.000000'   --12363"}},
    {"destructor declared with a name for its parameters",
     "int n;\n"
     "struct T { ~T(n); };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2059: syntax error : 'n'   --12363"}},
    // The list is compiled for the declaration and again for the body.
    {"undeclared parameter type of a function definition, reported once",
     "int f(Undeclared x) { return 0; }\n"
     "struct S { int g(Missing m) { return 1; } };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2065: 'Undeclared' : undeclared identifier   --5101",
      "diag.cpp (3):error C2065: 'Missing' : undeclared identifier   --5101"}},
};

TEST(DeclaratorFaultErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "declarator_faults");
}

}  // namespace
