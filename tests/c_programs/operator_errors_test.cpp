// Erroneous uses of operator functions, conversion functions and friends:
// each source is refused with the one diagnostic its fault calls for.
#include <gtest/gtest.h>
#include <string>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

TEST(OperatorErrors, ReportTheirDiagnosticOnce)
{
    const SingleDiagnostic cases[] = {
        // A class without a conversion function stored, passed and added.
        { "struct A { int x; };\nint main() { A a = { 1 }; int i = a; return i; }",
          "(3):error C2440: '=' : cannot convert from 'struct A a' to 'int i'" },
        { "struct A { int x; };\nint f(int v) { return v; }\nint main() { A a = { 1 }; return f(a); }",
          "(4):error C2664: 'struct A a' : cannot convert parameter 1 from 'struct A a' to 'int v'" },
        { "struct A { int x; };\nint main() { A a = { 1 }; int i = 0; i += a; return i; }",
          "(3):error C2676: binary '+' : 'struct A a' does not define this operator" },
        // The operator function's parameter does not take the operand: the
        // built-in operator names the class once.
        { "struct A { int x; int operator+(A *p) { return x; } };\nint main() { A a = { 1 }; return a + 1; }",
          "(3):error C2676: binary '+' : 'struct A a' does not define this operator or a conversion "
          "to a type acceptable to the predefined operator" },
        // Its result is no class: the built-in operator applies to it.
        { "struct A { int x; int operator[](int i) { return x; } };\nint main() { A a = { 1 }; return a[1][2]; }",
          "(3):error C2109: subscript requires array or pointer type" },
        // A result type that no conversion function can have.
        { "struct S { operator int[3](); };\nint main() { return 0; }",
          "(2):error C2059: syntax error : '['" },
        // The conversion function's result does not convert to the target.
        { "struct P { int x; operator int *() { return &x; } };\nint main() { P p = { 1 }; double d = 0; d = p; return 0; }",
          "(3):error C2440: '=' : cannot convert from 'int *' to 'double d'" },
        // Explicit constructors convert nothing implicitly: argument,
        // copy-initialisation, assignment.
        { "struct A { int v; explicit A(int x) { v = x; } };\nint f(A a) { return a.v; }\n"
          "int main() { return f(5); }",
          "(4):error C2664: " },
        { "struct A { int v; explicit A(int x) { v = x; } };\nint main() { A a = 5; return a.v; }",
          "(3):error C2440: '=' : cannot convert from 'int' to 'struct A a'" },
        { "struct A { int v; explicit A(int x) { v = x; } };\nint main() { A a(1); a = 5; return a.v; }",
          "(3):error C2440: '=' : cannot convert from 'int' to 'struct A a'" },
        // No constructor takes the other class.
        { "struct A { int v; A(int x) { v = x; } };\nstruct B { int w; };\n"
          "int main() { B b = { 1 }; A a = b; return a.v; }",
          "(4):error C2440: '=' : cannot convert from 'struct B b' to 'struct A a'" },
        // Class operands without operator functions or conversion functions.
        { "struct A { int v; };\nint main() { A a = { 1 }, b = { 2 }; return a * b; }",
          "(3):error C2676: binary '*' : 'struct A a' does not define this operator" },
        { "struct A { int v; };\nint main() { A a = { 1 }; if (a && 1) return 1; return 0; }",
          "(3):error C2451: conditional expression of type 'struct A a' is illegal" },
        // A function that is not the friend.
        { "class A { int x; friend int g(const A &a); };\nint h(const A &a) { return a.x; }\n"
          "int g(const A &a) { return a.x; }\nint main() { return 0; }",
          "(3):error C2248: 'A::x' : cannot access private member declared in class" },
        // Built-in operators that a class operand without operator functions reaches.
        { "struct B { int v; };\nint main() { B b = { 1 }; b++; return 0; }",
          "(3):error C2676: binary 'operator++' : 'struct B b' does not define this operator" },
        { "struct B { int v; };\nint main() { B b = { 1 }; --b; return 0; }",
          "(3):error C2676: binary 'operator--' : 'struct B b' does not define this operator" },
        { "struct B { int v; };\nint main() { int a[3] = { 0 }; B b = { 1 }; return a[b]; }",
          "(3):error C2677: binary '[' : no global operator defined which takes type 'struct B b'" },
        { "struct B { int v; };\nint main() { int a[3] = { 0 }; int *p = a; B b = { 1 }; return *(p + b); }",
          "(3):error C2677: binary '+' : no global operator defined which takes type 'struct B b'" },
        // The const of the result's target is kept.
        { "struct L { const char *t; operator const char *() const { return t; } };\n"
          "int main() { L l = { \"x\" }; char *p = l; return p != 0; }",
          "(3):error C2440: '=' : cannot convert from 'const char *' to 'char *p'" },
        // A conversion function whose result is no type.
        { "struct A { operator nothere(); int v; };\nint main() { return 0; }",
          "(2):error C2061: syntax error : identifier 'nothere'    --5064" },
        { "int value;\nstruct A { operator value(); int v; };\nint main() { return 0; }",
          "(3):error C2061: syntax error : identifier 'value'" },
        // Conversion functions that make two operator functions, or one and
        // the built-in operator, equally good.
        { "struct B { int v; B(int x) { v = x; } };\nstruct C { int v; C(int x) { v = x; } };\n"
          "B operator+(B a, B b) { return B(a.v + b.v); }\nC operator+(C a, C b) { return C(a.v + b.v); }\n"
          "struct A { int w; operator B() const { return B(w); } operator C() const { return C(w); } };\n"
          "int main() { A a = { 1 }; (void)(a + a); return 0; }",
          "(7):error C2668: 'operator+(struct A a,struct A a)' : ambiguous call to overloaded function" },
        { "struct B { int v; B(int x) { v = x; } };\nB operator+(B a, B b) { return B(a.v + b.v); }\n"
          "struct A { int w; operator B() const { return B(w); } operator int() const { return w; } };\n"
          "int main() { A a = { 1 }; return (a + a).v; }",
          "(5):error C2668: 'operator+(struct A a,struct A a)' : ambiguous call to overloaded function" },
        { "struct B { int v; B(int x) { v = x; } B operator+(B o) const { return B(v + o.v); }\n"
          "operator int() const { return v; } };\nint main() { B b(1); (void)(b + 1); return 0; }",
          "(4):error C2668: " },
    };
    expect_single_diagnostics(cases, "operator_errors");
}

}  // namespace
