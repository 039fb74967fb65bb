// Erroneous sources of object construction and destruction and the exact
// message lines they give, compiled as "diag.cpp" after a first line
// "#define QVNOH" (a row's first line is line 2).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

typedef DiagnosticRow Row;

const Row rows[] = {
    {"no default constructor",
     "struct A { A(int v) { } };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (3):error C2512: 'A' : no appropriate default constructor available  A   --5",
      "        diag.cpp (2) : see declaration of 'A'"}},
    {"private constructor used outside the class",
     "class A { A() { } public: int x; };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (3):error C2248: 'A::A' : cannot access private member declared in class 'A'    --100"}},
    {"initializer naming no member",
     "struct A { int x; A() : y(1) { } };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (2):error C2614: 'A' : illegal member initialization: 'y' is not a base or member"}},
    {"member without default constructor",
     "struct M { M(int) { } };\n"
     "struct A { M m; };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (3):error C2512: 'M' : no appropriate default constructor available  M   --5",
      "        diag.cpp (2) : see declaration of 'M'"}},
    {"goto into the scope of an object with a destructor, forward and backward",
     "struct A { ~A() { } };\n"
     "int main() { goto in; { A a; in: ; }\n"
     "{ A b; back: ; } goto back; return 0; }\n",
     // each at its goto: the forward one once its label is met, the backward
     // one naming an object whose scope has closed
     {"diag.cpp (3):error C2360: initialization of 'struct A a' is skipped by 'case' label",
      "        diag.cpp (3) : see declaration of 'struct A a'",
      "diag.cpp (4):error C2360: initialization of 'struct A b' is skipped by 'case' label",
      "        diag.cpp (4) : see declaration of 'struct A b'"}},
    {"goto past objects of its own block, and a case label past a default-constructed one",
     "struct A { ~A() { } };\n"
     "struct B { B(int) { } ~B() { } };\n"
     "int f(int k) { if (k) goto skip; A a; B b(1); skip: return k; }\n"
     "int g(int k) { switch (k) { case 1: A c; case 2: return 1; } return 0; }\n"
     "int main() { return f(1) + g(2); }\n",
     {"diag.cpp (4):error C2360: initialization of 'struct A a' is skipped by 'case' label",
      "        diag.cpp (4) : see declaration of 'struct A a'",
      "diag.cpp (5):error C2360: initialization of 'struct A c' is skipped by 'case' label",
      "        diag.cpp (5) : see declaration of 'struct A c'"}},
    {"range for over a class without begin, and without end",
     "struct S { int a; };\n"
     "struct B { int *begin(); };\n"
     "int main() { S s; for (int x : s) ; B b; for (int y : b) ; return 0; }\n",
     {"diag.cpp (4):error C3312: not found the 'begin' function of 'struct S'",
      "diag.cpp (4):error C2661: 'B::end': has no reload function with 0 argument"}},
    {"range for whose begin() gives neither a pointer nor an iterator object",
     "struct B { int begin(); int end(); };\n"
     "int main() { B b; for (int y : b) ; return 0; }\n",
     {"diag.cpp (3):error C3312: not found the 'begin' function of 'struct B'"}},
    {"copy constructor taking its class by value",
     "struct A { A(A a) { } int x; };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2652: 'A' : illegal copy constructor: first parameter must not be a 'A'"}},
    {"second body of a member function",
     "struct A { int f() { return 1; } };\n"
     "int A::f() { return 2; }\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2084: function 'int A::f()' already has a body   --12359",
      "        diag.cpp (2) : see declaration of 'int A::f()'"}},
    {"member function body of a class defined in a parameter list",
     "int f(struct S { int g() { return 1; } } s);\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2239: unexpected token '{' following declaration of 'g'"}},
    {"the same in a definition's list, which is read again for the body",
     "int f(struct S { int g() { return 1; } int h() { return 2; } } s) { return 0; }\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2239: unexpected token '{' following declaration of 'g'",
      "diag.cpp (2):error C2239: unexpected token '{' following declaration of 'h'"}},
    {"constructor declared and never defined",
     "struct B { B(); int v; };\n"
     "int main() { B b; return b.v; }\n",
     {"diag.cpp (3):error C4901: unresolved external symbol: 'void B::B()' was not defined   --6137",
      "        diag.cpp (2) : see declaration of 'void B::B()'"}},
    {"destructor declared and never defined, run at a scope exit",
     "struct B { ~B(); int v; };\n"
     "int main() { B b; b.v = 0; return b.v; }\n",
     {"diag.cpp (3):error C4901: unresolved external symbol: 'void B::~B()' was not defined   --6137",
      "        diag.cpp (2) : see declaration of 'void B::~B()'"}},
    {"the same destructor called explicitly and by delete",
     "struct B { ~B(); int v; };\n"
     "int main(int n, char **) { B *p = new B; if (n > 5) p->~B(); delete p; return 0; }\n",
     {"diag.cpp (3):error C4901: unresolved external symbol: 'void B::~B()' was not defined   --6137",
      "        diag.cpp (2) : see declaration of 'void B::~B()'"}},
    {"the same destructor run by the generated destructor of a class around it",
     "struct B { ~B(); int v; };\n"
     "struct C { B b; };\n"
     "int main() { C c; return 0; }\n",
     {"diag.cpp (3):error C4901: unresolved external symbol: 'void B::~B()' was not defined   --6137",
      "        diag.cpp (2) : see declaration of 'void B::~B()'"}},
    {"default construction of a class with a reference member",
     "struct A { int &r; };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (3):error C2512: 'A' : no appropriate default constructor available     --8"}},
};

TEST(LifetimeErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "lifetime");
}

}  // namespace
