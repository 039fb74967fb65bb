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

// Checks the messages for objects that cannot be constructed, initialised, skipped over or
// destroyed, and that the compiler recovers well enough afterwards to report nothing false. A
// table of fixed sources goes through the shared row checker. A separate test generates a long
// chain of broken classes and does its own set-up, compile and clean-up, because there the amount
// of work and output matters rather than the exact text.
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
    {"member initializer of a value the member does not take",
     "struct A { int x; int *p; A() : x(p) { } };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (2):error C2440: '=' : cannot convert from 'int *A::p' to 'int A::x'    --302",
      "        diag.cpp (2) : see declaration of 'int *A::p'",
      "        diag.cpp (2) : see declaration of 'int A::x'"}},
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
    // The failed constructor leaves with the class its open list ran into:
    // the row of that class's constructor body goes too, never compiled on
    // the records of f and g that take its place (a page fault or a false
    // C4716 for 'm').
    {"constructor declarator left open around a class with a constructor body",
     "struct T {\n"
     "    T(c(t T &o) { }\n"
     "struct A {\n"
     "    A() { }\n"
     "    }\n"
     "};\n"
     "int f(int m) { return 1; }\n"
     "int g(int b) { return 2; }\n",
     {"diag.cpp (3):error C1075: end of file found before the left brace '{' was matched",
      "        diag.cpp (3) : see declaration of '{'",
      "diag.cpp (3):error C2059: syntax error : 'c'   --12363",
      "diag.cpp (10):error C1004: unexpected end of file found"}},
    {"constructor declaration that is an expression, around a class with a constructor body",
     "struct T {\n"
     "    T(1 + (struct A { A() { } } *)0);\n"
     "};\n"
     "int f(int m) { return 1; }\n"
     "int g(int b) { return 2; }\n"
     "int h() { return nothere; }\n",
     {"diag.cpp (3):error C2059: syntax error : 'constant: 1.000000'   --12363",
      "diag.cpp (7):error C2065: 'nothere' : undeclared identifier   --1986"}},
    // No element of an array too large to exist is constructed (2^29 calls,
    // or without end when the element offset wrapped).
    {"arrays above 2 GB of a class with constructors, initialised from lists",
     "struct N { int v; N(int x = 0) : v(x) { } };\n"
     "struct B { int v[0x100000]; B(int x = 0) { v[0] = x; } };\n"
     "int main() { N n[0x7FFFFFFF] = { N(1), 2 };\n"
     "B b[600] = { B(1) }; return 0; }\n",
     {"diag.cpp (4):error C2118: negative subscript or subscript is too large   --56",
      "diag.cpp (5):error C2118: negative subscript or subscript is too large   --56"}},
    {"default construction of a class with a reference member",
     "struct A { int &r; };\n"
     "int main() { A a; return 0; }\n",
     {"diag.cpp (3):error C2512: 'A' : no appropriate default constructor available     --8"}},
};

// Covers the fixed sources only; the generated one below has its own test, since its full list of
// messages is not pinned down.
TEST(LifetimeErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "lifetime");
}

// Classes whose constructor lists are all left open: each list runs over
// the classes after it, which are read once each, not again inside every
// open list before them (2^40 readings).
TEST(LifetimeErrors, OpenConstructorListsAreReadOnce)
{
    // Set up before the compile and removed at the end of the test, under a name of its own.
    std::string folder = set_up_install_folder("openlists", INSTALL_MESSAGE_FILE);
    std::string source = "#define QVNOH\n";
    // Forty classes are enough to expose repeated reading: if each open list read the rest again,
    // the work would double with every class and the test would in practice not end.
    for (int i = 0; i < 40; i++) {
        // Gives c0 to c39. The names must differ, or redefinition errors would mix with the ones
        // wanted here.
        std::string n = "c" + std::to_string(i);
        source += "struct " + n + " { int v; " + n + "(= : v(1) {} virtual int f() { return v; } };\n";
    }
    source += "int main() { return 0; }\n";
    CProgram program;
    // The compile has to come back and report failure; program then holds the messages examined
    // below.
    EXPECT_FALSE(compile_c_program(source, "open.cpp", &program));
    std::vector<std::string> lines = diagnostic_lines(program.diagnostics);
    // Only the error for the first class is fixed, by its line and number. The messages for the
    // later classes may change without breaking this test.
    EXPECT_NE(program.diagnostics.find("open.cpp (2):error C1075"), std::string::npos);
    // Bounds the output at an average of five lines for each of the 40 classes, so messages
    // repeated by reading classes again would show up. On failure only the first 2000 characters
    // are printed, to keep the log readable.
    EXPECT_LE(lines.size(), 200u) << program.diagnostics.substr(0, 2000);
    // Reached even when a check above has failed, because the EXPECT forms let the test go on; an
    // ASSERT would return early and leave the folder behind.
    remove_tree(folder);
}

}  // namespace
