// Erroneous copies and assignments of class objects and the exact message
// lines they give, compiled as "diag.cpp" after a first line "#define QVNOH"
// (a row's first line is line 2).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

// Holds a table of small faulty programs and hands it to the shared row checker in one test. The
// sources reach the compiler's copying code by different routes: class assignment that no
// operator= was written for, copy construction, braced initialisers and copy initialisation from a
// plain value. Some faults sit in the copied class itself, others in a part of it, so the error is
// expected at the statement that copies while the note under it points back to the declaration
// that forbids the copy. No state passes from one row to the next.
typedef DiagnosticRow Row;

const Row rows[] = {
    {"generated assignment of a class with a const member",
     "struct A { const int k; int n; A(int v) : k(v), n(v) { } };\n"
     "int main() { A a(1), b(2); a = b; return 0; }\n",
     {"diag.cpp (3):error C2166: \"k' : l-value specifies const object",
      "        diag.cpp (2) : see declaration of 'const int A::k'"}},
    {"generated assignment of a class with a reference member",
     "struct A { int &r; A(int &v) : r(v) { } };\n"
     "int main() { int x = 1; A a(x), b(x); a = b; return 0; }\n",
     {"diag.cpp (3):error C2166: \"r' : l-value specifies const object",
      "        diag.cpp (2) : see declaration of 'int &A::r'"}},
    {"const member of class type reached through a member",
     "struct T { int v; T(int x) { v = x; } T(const T &o) { v = o.v; } };\n"
     "struct H { const T t; H() : t(1) { } };\n"
     "int main() { H a, b; a = b; return 0; }\n",
     {"diag.cpp (4):error C2166: \"t' : l-value specifies const object",
      "        diag.cpp (3) : see declaration of 'const struct T H::t'"}},
    {"copy from an object of an unrelated class",
     "struct B { int v; B(int x) { v = x; } };\n"
     "struct C { int w; };\n"
     "int main() { C c; B b(c); return 0; }\n",
     {"diag.cpp (4):error C2512: 'B' : no appropriate default constructor available  B   --5",
      "        diag.cpp (2) : see declaration of 'B'"}},
    {"braced arguments that fit no constructor",
     "struct B { int v; B(int x) { v = x; } };\n"
     "int main() { B b{}; return 0; }\n",
     {"diag.cpp (3):error C2512: 'B' : no appropriate default constructor available  B   --5",
      "        diag.cpp (2) : see declaration of 'B'"}},
    {"braced arguments closed by a parenthesis",
     "struct B { int v; B(int x) { v = x; } };\n"
     "int main() { B b{1, 2); return 0; }\n",
     {"diag.cpp (3):error C1075: end of file found before the left brace '{' was matched",
      "        diag.cpp (3) : see declaration of '{'",
      "diag.cpp (3):error C2143: syntax error : missing '}' before ');'     --133"}},
    {"generated assignment calling a part's private operator=",
     "struct P { P() {} private: P &operator=(const P &); };\n"
     "struct H { P p[8]; };\n"
     "int main() { H a, b; a = b; return 0; }\n",
     {"diag.cpp (4):error C2248: 'P::operator=' : cannot access private member declared in "
      "class 'P'    --100"}},
    {"generated assignment calling a part's deleted operator=",
     "struct P { P() {} P &operator=(const P &) = delete; };\n"
     "struct H { int x; P p; };\n"
     "int main() { H a, b; a = b; return 0; }\n",
     {"diag.cpp (4):error C2280: 'operator=' : try to use deleted function    --34107",
      "        diag.cpp (2) : see declaration of 'operator='"}},
    {"generated copy calling a part's deleted copy constructor",
     "struct P { P() {} P(const P &) = delete; };\n"
     "struct H { P p[2]; };\n"
     "int main() { H a; H b(a); return 0; }\n",
     {"diag.cpp (4):error C2280: 'P' : try to use deleted function    --34106",
      "        diag.cpp (2) : see declaration of 'P'"}},
    // The copy constructor takes no user-defined conversion to its own class:
    // with two constructors from int the search nested without end.
    {"copy initialisation with two constructors from int and a copy constructor",
     "struct ke { ke(int x) {} ke(const ke &o) {} ke(const kf &f); };\n"
     "int main() { ke k = 3; return 0; }\n",
     {"diag.cpp (2):error C2501: 'kf' : missing storage-class or type specifiers",
      "diag.cpp (2):error C2059: syntax error : '&'   --12342",
      "diag.cpp (2):error C2535: 'void ke::ke(int x)' : member function already defined or declared"}},
};

// A new case needs only a new row in the table, placed anywhere, since no source refers to
// another.
TEST(CopyErrors, GiveTheirMessages)
{
    expect_diagnostic_rows(rows, "copies");
}

}  // namespace
