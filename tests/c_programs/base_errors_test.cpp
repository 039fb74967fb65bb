// Erroneous base clauses and base uses: each source gives its diagnostic,
// and the compile goes on to the end of the source.
#include <gtest/gtest.h>
#include <string>
#include "c_program.h"
#include "test_files.h"

namespace {

// Compiles small programs that misuse base classes and checks that each compile fails with the
// expected text among its diagnostics. One test walks a table of such sources; the other builds a
// source with one base more than the limit. Both set up an install folder before the first compile
// and remove it after the last. The checks are non-fatal, so a failing one neither hides the later
// ones nor skips the removal of the folder.
struct BaseErrorCase {
    const char *source;
    // Text that must occur somewhere in the diagnostics. A bare code such as "C2504:" leaves the
    // wording open, while "error C" accepts an error of whatever number.
    const char *message;
};

TEST(BaseErrors, EachSourceGivesItsDiagnostic)
{
    // Rows that share a code reach it by different routes, so one doesn't stand in for another.
    // C2385, for instance, is expected for reading d.x through two A subobjects, for converting a
    // D pointer to A, and for a V that is inherited both virtually and non-virtually. Where the
    // line matters, the message starts with it, as in "(3):error C2027", whose faulty clause is on
    // the row's second line.
    const BaseErrorCase cases[] = {
        { "struct D : nothere { int x; };", "C2504: 'nothere' : base class undefined" },
        { "struct F; struct D : F { int x; };", "C2504: 'F' : base class undefined" },
        { "typedef int I; struct D : I { int x; };", "C2516:" },
        { "struct B { int y; }; struct D : B, B { int x; };", "C2500:" },
        { "struct A { int a; }; struct B : A { int b; }; struct D : A, B { int x; };", "C2584:" },
        { "struct B { int y; }; union U : B { int x; };", "C2570:" },
        { "struct B final { int y; }; struct D : B { int x; };", "C3246:" },
        { "struct B { int y; }; struct D : public private B { int x; };", "C2502:" },
        { "struct B { int y; }; struct D : virtual virtual B { int x; };", "C2507:" },
        { "struct A { int x; }; struct B : A { }; struct E : A { }; struct D : B, E { };\n"
          "int f(D &d) { return d.x; }",
          "C2385:" },
        { "struct A { int x; }; struct B : A { }; struct E : A { }; struct D : B, E { };\n"
          "A *f(D *d) { return d; }",
          "C2385: it is not clear while visiting 'A'" },
        { "struct B { int y; }; struct D : B int x; };", "C2059:" },
        /* Qualified base names that name nothing. */
        { "struct A { int a; };\nstruct D : A::M { int x; };", "(3):error C2027: used undefined 'M'" },
        { "namespace ns { struct B { int b; }; }\nstruct E : ns::nothere { int y; };",
          "(3):error C2039: 'nothere' : is not a member of 'ns'    --1703" },
        { "struct F : ::nothere { int z; };", "C2039: 'nothere' : is not a member of 'global namespace'    --1703" },
        { "struct E : nowhere::B { int y; };", "C2504: 'nowhere' : base class undefined   --22" },
        /* Virtual bases: nothing leads back down from one; one shared with a
         * non-virtual copy of itself is still a second subobject. */
        { "struct V { int v; }; struct D : virtual V { int d; };\n"
          "D *f(V *p) { return static_cast<D *>(p); }",
          "C2440: 'type cast' : cannot convert from 'struct V *p' to 'struct D *'    --4561" },
        { "struct V { int v; }; struct D : virtual V { int d; };\n"
          "D *f(V *p) { return (D *)p; }", "C2440:" },
        { "struct V { int v; }; struct D : virtual V { int d; }; struct E : D { };\n"
          "int f(V &r) { E &e = (E &)r; return e.d; }", "C2440:" },
        { "struct P { int p; }; struct Q : P { }; struct R : virtual P, Q { };", "C2584:" },
        { "struct V { virtual int f() = 0; }; struct B : virtual V { }; struct C : virtual V { };\n"
          "struct D : C, B { }; int g() { D d; return 0; }", "C2259:" },
        { "struct A { virtual int f() { return 1; } }; struct B : A { virtual int f() = 0; };\n"
          "struct C : B { }; int g() { C c; return 0; }", "C2259:" },
        { "struct V { int v; }; struct B : virtual V { }; struct C : V { }; struct D : B, C { };\n"
          "int f(D &d) { return d.v; }", "C2385:" },
        { "struct V { virtual int f(); }; struct D : virtual V { };\n"
          "int g(D *d) { return dynamic_cast<V *>(d) != 0 && dynamic_cast<D *>((V *)d) != 0; }\n"
          "struct N { int n; }; struct M : N { }; int h(N *p) { return dynamic_cast<M *>(p) != 0; }",
          "C2440: 'type cast' : cannot convert from 'struct N *p' to 'struct M *'    --33130" },
        { "struct A { virtual int f() = 0; }; struct B : A { }; int g() { B b; return 0; }",
          "C2259:" },
        { "struct A { virtual int f(); }; struct B : A { int f() const override; };", "C3668:" },
        { "struct A { virtual int f(); }; struct B : A { char f(); };", "C2555:" },
        { "struct A { virtual int f(); virtual int g() { return 2; } };\nA a;",
          "(3):error C4904: unresolved external symbol: 'virtual int A::f()' virtual member function was not "
          "defined." },
        /* Malformed clauses: a diagnostic, and the compile reaches the end. */
        { "struct D : { int x; };", "C2059:" },
        { "struct D : public { int x; };", "C2059:" },
        { "struct B { int y; }; struct D : B, { int x; };", "C2059:" },
        { "struct B { int y; }; struct D : ::B::, B { int x; };", "error C" },
        { "struct D : virtual", "error C" },
        /* A malformed member list that leaves a member of the class's own
         * type: its braced initialiser stops at the nesting limit. */
        { "struct vec {\n x, y;\n vec operator+( return const vec &o) const { return o; }\n"
          " int g(vec o) const { vec r = { 1, 2 }; return 0; }",
          "C1026" },
        { "class B { public: int x; }; class D : B { }; int f(D &d) { return d.x; }",
          "C2247: 'B::x' : cannot access member of 'D'" },
        { "struct B { int x; }; struct D : protected B { }; struct E : D { };\n"
          "int f(E &e) { return e.x; }",
          "C2247:" },
    };
    std::string folder = set_up_install_folder("bases", INSTALL_MESSAGE_FILE);
    for (const BaseErrorCase &c : cases) {
        // A new object for each row, so that text left by an earlier compile cannot satisfy a
        // later search.
        CProgram program;
        // The newline before main matters for the sources that stop early: after "struct D :
        // virtual" the parser next meets "int main()", so the broken clause runs into real code
        // instead of the end of the text.
        std::string source = std::string("#define QVNOH\n") + c.source + "\nint main() { return 0; }\n";
        EXPECT_FALSE(compile_c_program(source, "bases.cpp", &program)) << c.source;
        // This asks for presence only: further diagnostics in the same compile don't fail the row.
        // On failure the source and the full diagnostics are printed, since the row has no name of
        // its own.
        EXPECT_NE(program.diagnostics.find(c.message), std::string::npos) << c.source << "\n"
                                                                          << program.diagnostics;
    }
    remove_tree(folder);
}

TEST(BaseErrors, AClassTakesAtMost1024Bases)
{
    std::string folder = set_up_install_folder("manybases", INSTALL_MESSAGE_FILE);
    std::string source = "#define QVNOH\n", clause;
    // 1025 is the smallest count over the limit of 1024, so the test pins the limit itself; the
    // indexes run from 0 to 1024.
    for (int i = 0; i < 1025; i++) {
        // Every base has its own name, because a repeated one would be a different error (C2500,
        // as in the table above). One struct to a line also keeps the line number of D
        // predictable.
        source += "struct b" + std::to_string(i) + " { int v; };\n";
        // The first name goes in without a comma, giving "b0, b1, ..., b1024".
        clause += (i ? ", b" : "b") + std::to_string(i);
    }
    source += "struct D : " + clause + " { int x; };\nint main() { return 0; }\n";
    CProgram program;
    EXPECT_FALSE(compile_c_program(source, "bases.cpp", &program));
    // The message is matched letter for letter, spelling included. The failure output is cut to
    // 2000 characters because so large a source could give a very long list.
    EXPECT_NE(program.diagnostics.find("bases.cpp (1027):error C2200: heritage class cannnot surplus 1024"),
              std::string::npos)
        << program.diagnostics.substr(0, 2000);
    remove_tree(folder);
}

}  // namespace
