// Erroneous friend declarations and definitions and the exact message
// lines they give, compiled as "diag.cpp" after a first line "#define QVNOH"
// (a row's first line is line 2).
#include <gtest/gtest.h>
#include "diagnostic_rows.h"

namespace {

// Checks both sides of friendship in one table. Some rows hold friend declarations that are
// themselves wrong, and are reported at the declaration. Others declare a valid friend and then
// touch the private member from a function that was not befriended, so the error must appear there
// and nowhere else.
typedef DiagnosticRow Row;

const Row rows[] = {
    {"member the named class does not have",
     "struct B { void f(int); };\n"
     "class A { int x; friend void B::nope(int); };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2039: 'nope' : is not a member of 'B'    --1711",
      "        diag.cpp (2) : see declaration of 'B'"}},
    {"qualifier that names nothing",
     "class A { int x; friend void Q::f(int); };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (2):error C2653: 'Q' : is not a class or namespace name   --3"}},
    {"no member name after the class",
     "struct B { void f(int); };\n"
     "class A { int x; friend void B::; friend void B::~; };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2589: ';' : illegal token on right side of '::'",
      "diag.cpp (3):error C2589: ';' : illegal token on right side of '::'"}},
    {"qualified friend written with a body",
     "struct B { void f(int); };\n"
     "class A { int x; friend void B::f(int) { } };\n"
     "int main() { return 0; }\n",
     {"diag.cpp (3):error C2239: unexpected token '{' following declaration of 'f'"}},
    {"another member of the befriended member's class",
     "struct B { void f(int); void h(); };\n"
     "class A { int x; friend void B::f(int); public: A() : x(1) { } };\n"
     "A a;\n"
     "void B::f(int) { a.x = 2; }\n"
     "void B::h() { a.x = 3; }\n"
     "int main() { return 0; }\n",
     {"diag.cpp (6):error C2248: 'A::x' : cannot access private member declared in class 'A'    --1103"}},
    {"constructor of a class other than the befriended one",
     "struct B { B(); };\n"
     "struct C { C(); };\n"
     "class A { int x; friend B::B(); public: A() : x(1) { } };\n"
     "A a;\n"
     "B::B() { a.x = 2; }\n"
     "C::C() { a.x = 3; }\n"
     "int main() { return 0; }\n",
     {"diag.cpp (7):error C2248: 'A::x' : cannot access private member declared in class 'A'    --1103"}},
    {"friend defined in a local class",
     "int main() {\n"
     "    struct L { int x; friend int g(L a) { return a.x; } };\n"
     "    return 0;\n"
     "}\n",
     {"diag.cpp (3):error C2206: 'g' : function cannot be nested."}},
};

// Missing messages and extra ones both matter here, as an extra C2248 would mean that a real
// friend was refused.
TEST(FriendErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "friends");
}

}  // namespace
