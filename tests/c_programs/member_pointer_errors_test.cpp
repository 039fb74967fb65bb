// Erroneous uses of pointers to members: each source is refused with the
// one diagnostic its fault calls for.
#include <gtest/gtest.h>
#include <string>
#include "c_program.h"
#include "diagnostic_rows.h"
#include "test_files.h"

namespace {

const char *kClasses =
    "struct S { int x; int f(int k) { return k; } };\n"
    "struct T { int t; };\n";

TEST(MemberPointerErrors, ReportTheirDiagnosticOnce)
{
    const SingleDiagnostic cases[] = {
        // The left operand: an object for .*, a pointer for ->*, of a class.
        { "int main() { S s; S *ps = &s; int S::*pm = &S::x; return ps.*pm; }",
          "(4):error C2296: '.*' : illegal, left operand has type 'struct S *ps'" },
        { "int main() { S s; s.x = 1; int S::*pm = &S::x; return s->*pm; }",
          "(4):error C2296: '->*' : illegal, left operand has type 'struct S s'" },
        { "int main() { int i = 0; int S::*pm = &S::x; return i.*pm; }",
          "(4):error C2296: '.*' : illegal, left operand has type 'int i'" },
        // The right operand is no member pointer, or one of another class.
        { "int main() { S s; int i = 0; return s.*i; }",
          "(4):error C2297: '.*' : illegal, right operand has type 'int i'" },
        { "int main() { T t; int S::*pm = &S::x; return t.*pm; }",
          "(4):error C2440: '.*' : cannot convert from 'int S::*pm' to 'struct T t'    --526" },
        // Member pointers of unrelated classes do not convert.
        { "int main() { int T::*q = &S::x; return 0; }",
          "(4):error C2440: '=' : cannot convert from " },
        { "void take(int T::*m) { }\nint main() { int S::*pm = &S::x; take(pm); return 0; }",
          "(5):error C2664: " },
        // A member function is no data member, nor back.
        { "int main() { int S::*p = &S::f; return 0; }",
          "(4):error C2440: '=' : cannot convert from 'int &S::S::f(int k)' to 'int S::*p'    --3218" },
        { "int main() { int (S::*pf)(int) = &S::x; return 0; }",
          "(4):error C2440: '=' : cannot convert from 'int' to 'int (int) S::*pf'    --3218" },
        // A member function pointer is called through an object only.
        { "int main() { int (S::*pf)(int) = &S::f; return pf(3); }",
          "(4):error C2064: 'int (int) S::*pf' : term does not evaluate to a function   --6" },
        // No conversion leads through a virtual base.
        { "struct V { int v; };\nstruct D : virtual V { int d; };\n"
          "int main() { int V::*pv = &V::v; int D::*pd = pv; return 0; }",
          "(6):error C2440: 'type cast' : cannot convert from 'int V::*pv' to 'int D::*pd'    --4561" },
    };
    expect_single_diagnostics(cases, "member_pointer_errors", kClasses);
}

}  // namespace
