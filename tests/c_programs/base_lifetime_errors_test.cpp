// Erroneous sources of the construction of base subobjects and members and
// the exact message lines they give, compiled as "diag.cpp" after a first
// line "#define QVNOH" (a row's first line is line 2).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

// Holds a table of programs whose bases or members cannot be constructed, and one test that hands
// the whole table to the shared row checker. The rows go from missing or inaccessible
// constructors, through constructors that delegate in a circle, to anonymous structs and unions
// whose members need construction. A row consists of a label, the source and the message lines it
// must give.
typedef DiagnosticRow Row;

const Row rows[] = {
    {"base without default constructor",
     "struct B { B(int v) { } };\n"
     "struct D : B { D() { } };\n"
     "int main() { D d; return 0; }\n",
     {"diag.cpp (3):error C2512: 'B' : no appropriate default constructor available  B   --5",
      "        diag.cpp (2) : see declaration of 'B'"}},
    {"base initializer that fits no constructor",
     "struct B { B(int v) { } };\n"
     "struct D : B { D() : B(1, 2) { } };\n"
     "int main() { D d; return 0; }\n",
     {"diag.cpp (3):error C2512: 'B' : no appropriate default constructor available  B   --5",
      "        diag.cpp (2) : see declaration of 'B'"}},
    {"arguments for a base without constructors",
     "struct P { int v; };\n"
     "struct D : P { D() : P(3) { } };\n"
     "int main() { D d; return 0; }\n",
     {"diag.cpp (3):error C2512: 'P' : no appropriate default constructor available     --5"}},
    {"generated constructor of a class whose base has no default constructor",
     "struct B { B(int v) { } };\n"
     "struct D : B { int x; };\n"
     "int main() { D d; return 0; }\n",
     {"diag.cpp (3):error C2512: 'B' : no appropriate default constructor available  B   --5",
      "        diag.cpp (2) : see declaration of 'B'"}},
    {"private base constructor (protected and friends pass)",
     "class B { B() { } public: int x; };\n"
     "class P { protected: P() { } };\n"
     "class F { F() { } friend struct E; };\n"
     "struct D : B, P { D() { } };\n"
     "struct E : F, P { };\n"
     "int main() { D d; E e; return 0; }\n",
     {"diag.cpp (5):error C2248: 'B::B' : cannot access private member declared in class 'B'    --100"}},
    {"constructor delegating to itself",
     "struct A { int v; A() : A() { } };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (2):error C2338: constructor delegates to itself"}},
    {"constructors delegating to each other in a ring",
     "struct A { int v; A() : A(1) { } A(int x) : A(2.0) { } A(double d) : A() { } };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (2):error C2338: constructor delegates to itself"}},
    {"out-of-class constructors delegating to each other",
     "struct A { A(); A(int); int v; };\n"
     "A::A() : A(1) { }\n"
     "A::A(int x) : A() { v = x; }\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (4):error C2338: constructor delegates to itself"}},
    {"member with a constructor in an anonymous struct",
     "struct K { int v; K(int x) : v(x) { } };\n"
     "struct O { struct { int a{1}; K k{2}; }; };\n"
     "int main() { O o; return 0; }\n",
     {"diag.cpp (3):error C2338: member with constructor not allowed in anonymous aggregate"}},
    {"member with only a destructor in an anonymous struct",
     "struct D { ~D() { } };\n"
     "struct O { struct { D d; int a; }; };\n"
     "int main() { O o; return 0; }\n",
     {"diag.cpp (3):error C2338: member with destructor not allowed in anonymous aggregate"}},
    {"anonymous struct with initializers inside an anonymous struct",
     "struct O { struct { int p{1}; struct { int q{2}; }; }; };\n"
     "int main() { O o; return 0; }\n",
     {"diag.cpp (2):error C2338: member with constructor not allowed in anonymous aggregate"}},
    {"two initialized members of an anonymous union",
     "struct X { union { int a{1}; int b{2}; }; };\n"
     "int main() { X x; return x.a; }\n",
     {"diag.cpp (2):error C2338: initializations for multiple members of an anonymous union"}},
    {"private constructor of a member",
     "class M { M() { } };\n"
     "struct D { M m; D() { } };\n"
     "int main() { D d; return 0; }\n",
     {"diag.cpp (3):error C2248: 'M::M' : cannot access private member declared in class 'M'    --100"}},
};

TEST(BaseLifetimeErrors, GiveTheirMessages)
{
    // No count is passed and the table has no end row, so the length has to come from the array
    // type. Keep rows a true array: as a plain pointer it would lose its length. A row added to
    // the table is then covered without a change here.
    expect_diagnostic_rows(rows, "base_lifetime");
}

}  // namespace
