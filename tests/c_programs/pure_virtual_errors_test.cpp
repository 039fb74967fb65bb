// Pure virtual functions reached without their table and never defined,
// with the exact message lines they give, compiled as "diag.cpp" after a
// first line "#define QVNOH" (a row's first line is line 2).
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

typedef DiagnosticRow Row;

const Row rows[] = {
    {"qualified call of a pure function without a body",
     "struct B { virtual int f() = 0; };\n"
     "struct D : B { int f() { return B::f() + 1; } };\n"
     "int main() { D d; return d.f(); }\n",
     {"diag.cpp (3):error C4259: 'virtual int B::f() = 0' : pure virtual function was not defined",
      "        diag.cpp (2) : see declaration of 'f'"}},
    {"pure destructor without a body, run by the derived destructor",
     "struct B { virtual ~B() = 0; };\n"
     "struct D : B { ~D() { } };\n"
     "int main() { D d; return 0; }\n",
     {"diag.cpp (3):error C4259: 'virtual void B::~B() = 0' : pure virtual function was not defined",
      "        diag.cpp (2) : see declaration of '~B'"}},
};

TEST(PureVirtualErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "pure_virtuals");
}

}  // namespace
