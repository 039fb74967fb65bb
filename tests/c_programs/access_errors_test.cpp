// Member access and member lookup: private and protected members used where
// they may not be, names that two bases declare, and allocation functions
// whose arguments fit nothing; each source gives its diagnostic (an empty
// message: the source compiles cleanly). Sources that reach the same entity
// twice compile cleanly.
#include <gtest/gtest.h>
#include <string>
#include "c_program.h"
#include "test_files.h"

namespace {

// Compiles short class declarations and checks whether the compiler accepts or refuses the way
// they use members, base classes, operator new and constructors. One test goes through pairs of
// source and message, where a refused source must fail with the given text and an accepted one
// must compile. The other takes sources in which a name looks doubtful but resolves to one entity,
// and all of them must compile. Both add the first line and a main to each source, and nothing is
// run.
struct AccessCase {
    // Holds declarations only, since the loop supplies main. A source must not define its own.
    const char *source;
    // Matched as a part of the diagnostics. A text that begins with "(3):" also fixes the line,
    // which is the second line of the source because the define is put in front.
    const char *message;
};

TEST(AccessErrors, EachSourceGivesItsDiagnostic)
{
    // Neighbouring cases differ in one point, so a refused form stands beside an accepted one.
    // Reading b.p through a B is allowed in the nested struct N and in the friend g, and the same
    // N declared outside B gets C2248.
    const AccessCase cases[] = {
        { "class A { protected: int p; }; int f(A &a) { return a.p; }",
          "(2):error C2248: 'A::p' : cannot access protected member declared in class 'A'    --1103" },
        { "class A { int p; }; int f(A *a) { return a->p; }",
          "C2248: 'A::p' : cannot access private member declared in class 'A'" },
        { "class A { protected: int q() { return 1; } }; int f(A &a) { return a.q(); }",
          "C2248: 'A::q' : cannot access protected member" },
        { "class A { protected: int p; }; class B : public A { public: int f(A &a) { return a.p; } };",
          "C2248: 'A::p' : cannot access protected member" },
        { "class A { protected: int p; }; class B : public A { }; class C : public A {\n"
          "public: int f(B &b) { return b.p; } };",
          "(3):error C2248: 'A::p' : cannot access protected member" },
        { "class A { int p; }; class B : public A { public: int f() { return p; } };",
          "C2248: 'A::p' : cannot access private member" },
        { "class A { protected: static int s; }; int A::s = 1; int f() { return A::s; }",
          "C2248: 'A::s' : cannot access protected member" },
        { "class A { public: int x; }; class B : protected A { }; int f(B &b) { return b.x; }",
          "C2247: 'A::x' : cannot access member of 'B' through 'A'" },
        { "class O { int s; public: struct I { int f(O &o) { return o.s; } }; };", "" },
        { "class A { protected: int p; }; class B : public A { struct N { int f(B &b) { return b.p; } };\n"
          "friend int g(B &b); }; int g(B &b) { return b.p; }",
          "" },
        { "class A { protected: int p; }; class B : public A { }; struct N { int f(B &b) { return b.p; } };",
          "C2248: 'A::p' : cannot access protected member" },
        /* A name two bases declare. */
        { "struct A { int x; }; struct B { int x; }; struct C : A, B { };\n"
          "int f(C &c) { return c.x; }",
          "(3):error C2385: it is not clear while visiting 'x'" },
        { "struct A { int f() { return 1; } }; struct B { int f(int) { return 2; } };\n"
          "struct C : A, B { int g() { return f(); } };",
          "(3):error C2385: it is not clear while visiting 'f'" },
        { "struct A { int v; }; struct B { static int v; }; struct M : A { }; struct C : M, B { };\n"
          "int f(C *c) { return c->v; }",
          "C2385: it is not clear while visiting 'v'" },
        { "struct A { int f(); }; struct B { int f(); }; struct C : A, B { };\n"
          "int g() { return C::f(); }",
          "C2385: it is not clear while visiting 'f'" },
        /* Allocation functions. */
        { "struct P { void *operator new(unsigned int n, int tag); };\n"
          "P *f() { return new (\"x\") P; }",
          "(3):error C2665: 'operator new' : none template can convert all parameter" },
        { "int *f() { return new (1, 2) int; }", "C2662:" },
        /* Constructors that new calls. */
        { "class A { A() {} public: int x; };\nA *f() { return new A; }",
          "(3):error C2248: 'A::A' : cannot access private member declared in class 'A'" },
        { "class B { B(int) {} public: B() {} }; B *g() { return new B(3); }",
          "C2248: 'B::B' : cannot access private member" },
        { "class F { F() {} friend F *mk(); }; F *mk() { return new F; }", "" },
        { "struct C { C(int) {} }; C *h() { return new C; }",
          "C2512: 'C' : no appropriate default constructor available" },
    };
    std::string folder = set_up_install_folder("access", INSTALL_MESSAGE_FILE);
    for (const AccessCase &c : cases) {
        // Created afresh for each case, so that a message left by an earlier source cannot satisfy
        // a later search.
        CProgram program;
        std::string source = std::string("#define QVNOH\n") + c.source + "\nint main() { return 0; }\n";
        bool ok = compile_c_program(source, "access.cpp", &program);
        // Tests the first character, so a case that should compile needs an empty string and not a
        // null pointer.
        if (!*c.message) {
            EXPECT_TRUE(ok) << c.source << "\n" << program.diagnostics;
            // Skips the checks below, which demand a failed compile.
            continue;
        }
        EXPECT_FALSE(ok) << c.source;
        EXPECT_NE(program.diagnostics.find(c.message), std::string::npos) << c.source << "\n"
                                                                          << program.diagnostics;
    }
    // The checks in the loop are expectations and not assertions, so a failing case does not keep
    // the test from getting here.
    remove_tree(folder);
}

TEST(AccessErrors, OneEntityReachedTwiceIsNotAmbiguous)
{
    // In the first source D contains A twice, yet s, T and E are not stored per object, so both
    // paths lead to the same thing. In the second, C's own x hides those of the bases, and A::x
    // and B::x each name one base. In the third, the using declaration picks A::f, and the
    // qualified calls still reach both functions.
    const char *const sources[] = {
        "struct A { static int s; typedef int T; enum { E = 4 }; int own; };\n"
        "int A::s = 3; struct B : A { }; struct C : A { }; struct D : B, C { };\n"
        "int f() { D::T v = D::E; return D::s + v; }",
        "struct A { int x; }; struct B { int x; }; struct C : A, B { int x; int g() { return x; } };\n"
        "int f(C &c) { return c.x + c.A::x + c.B::x; }",
        "struct A { int f() { return 1; } }; struct B { int f() { return 2; } };\n"
        "struct C : A, B { using A::f; }; int g(C &c) { return c.A::f() + c.B::f(); }",
    };
    std::string folder = set_up_install_folder("access", INSTALL_MESSAGE_FILE);
    for (const char *text : sources) {
        CProgram program;
        std::string source = std::string("#define QVNOH\n") + text + "\nint main() { return 0; }\n";
        // Success of the compile is the whole check. The sums in the sources are not evaluated.
        EXPECT_TRUE(compile_c_program(source, "access.cpp", &program)) << text << "\n" << program.diagnostics;
    }
    remove_tree(folder);
}

}  // namespace
