// Stores into the object of a const member function and the exact message
// lines they give, compiled as "diag.cpp" after a first line "#define QVNOH"
// (a row's first line is line 2). Each row also holds stores that stay
// allowed there (mutable and static members, other objects, what pointer
// members point to), which must give nothing.
#include <gtest/gtest.h>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

// Checks which stores a const member function refuses, using a table of sources that one test
// passes to the shared row checker. Refused and permitted stores stand side by side in the
// sources, so a row guards both against a missed error and against a false one. The expected lines
// therefore have to match the refused stores one for one.
typedef DiagnosticRow Row;

const Row rows[] = {
    {"the forms of a store into a member",
     "struct S { int x; int a[2]; int get() const;\n"
     "  void f() const { x = 1; this->x = 2; (*this).x = 3; x += 4; a[1] = 5; }\n"
     "  void g() const { x++; --x; S::x = 6; }\n"
     "};\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C3490: int S::x : cannot be modified in const function",
      "diag.cpp (3):error C3490: int S::x : cannot be modified in const function",
      "diag.cpp (3):error C3490: int S::x : cannot be modified in const function",
      "diag.cpp (3):error C3490: int S::x : cannot be modified in const function",
      "diag.cpp (3):error C3490: int a : cannot be modified in const function",
      "diag.cpp (4):error C3490: int S::x : cannot be modified in const function",
      "diag.cpp (4):error C3490: int S::x : cannot be modified in const function",
      "diag.cpp (4):error C3490: int S::x : cannot be modified in const function"}},
    {"members of members, bases and virtual bases; bit-fields",
     "struct In { int v; }; struct B { int b; }; struct V { int w; };\n"
     "struct S : B, virtual V { In in; In arr[2]; int bits : 3;\n"
     "  void f() const { in.v = 1; arr[1].v = 2; b = 3; w = 4; bits = 1; }\n"
     "};\n"
     "int main() { return 0; }\n",
     {"diag.cpp (4):error C3490: int In::v : cannot be modified in const function",
      "diag.cpp (4):error C3490: int In::v : cannot be modified in const function",
      "diag.cpp (4):error C3490: int B::b : cannot be modified in const function",
      "diag.cpp (4):error C3490: int V::w : cannot be modified in const function",
      "diag.cpp (4):error C3490: int S::bits : 3 : cannot be modified in const function"}},
    {"stores that stay allowed beside one that is not",
     "struct In { int v; };\n"
     "struct S { int x; mutable int m; static int st; int *p; In *pin; int &r;\n"
     "  S(int &k) : r(k) { }\n"
     "  void f(S &o, S *q) const {\n"
     "    S loc(r); loc.x = 1; o.x = 2; q->x = 3; m = 4; m++; st = 5; st++;\n"
     "    *p = 6; p[1] = 7; pin->v = 8; pin[0].v = 9; r = 10;\n"
     "    x = 11; }\n"
     "};\n"
     "int S::st;\n"
     "int main() { return 0; }\n",
     {"diag.cpp (8):error C3490: int S::x : cannot be modified in const function"}},
    {"lambdas that captured this in a const member function",
     "struct S { int x; mutable int m;\n"
     "  void f() const {\n"
     "    auto a = [this]() { x = 1; m = 2; };\n"
     "    auto b = [&]() { x++; };\n"
     "    auto c = [=]() { return x; };\n"
     "    a(); b(); c(); }\n"
     "  void g() { auto d = [this]() { x = 3; }; d(); }\n"
     "};\n"
     "int main() { return 0; }\n",
     {"diag.cpp (4):error C3490: int S::x : cannot be modified in const function",
      "diag.cpp (5):error C3490: int S::x : cannot be modified in const function"}},
};

TEST(ConstMemberErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "const_members");
}

}  // namespace
