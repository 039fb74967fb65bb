// C++ constructs whose compilation is later work: the compile refuses each
// where it is first met, with C2999 naming it, and never compiles around it.
#include <gtest/gtest.h>
#include <string>
#include "c_program.h"
#include "test_files.h"

namespace {

struct LaterCase {
    const char *source;
    const char *construct;
};

TEST(LaterConstructs, AreRefusedWhereTheyAreMet)
{
    const LaterCase cases[] = {
        // A member-function pointer is one word: a base's function moved to
        // a derived class at an offset has no place for the move. One whose
        // table lies in a virtual base holds an x86 thunk, which a VM build
        // cannot enter.
        { "#define QVVM\nstruct V { virtual int f() { return 1; } };\nstruct D : virtual V { int f() { return 2; } };\n"
          "int main() { int (D::*p)() = &D::f; return 0; }",
          "pointer to virtual member function" },
        { "struct A { int a; }; struct B { int f() { return 1; } }; struct D : A, B { };\n"
          "int main() { int (B::*p)() = &B::f; int (D::*q)() = p; return 0; }",
          "pointer to member function of a base at an offset" },
        // A function type's member bit names a member function: the class
        // of a member-pointer result has no place in its record.
        { "struct S { int a[3]; int c; };\nint (S::*pick())[3] { return &S::a; }\n"
          "int main() { int (S::*(*fp)())[3] = pick; return 0; }",
          "function type returning a pointer to member" },
        { "struct S { int c; };\ntypedef int S::*PM;\ntypedef PM FT(int);\nint main() { return 0; }",
          "function type returning a pointer to member" },
    };
    std::string folder = set_up_install_folder("later", INSTALL_MESSAGE_FILE);
    for (const LaterCase &c : cases) {
        CProgram program;
        std::string source = std::string("#define QVNOH\n") + c.source + "\n";
        EXPECT_FALSE(compile_c_program(source, "later.cpp", &program)) << c.source;
        std::string expected = std::string("C2999: '") + c.construct + "' : this construct is not supported yet";
        EXPECT_NE(program.diagnostics.find(expected), std::string::npos) << c.source << "\n"
                                                                         << program.diagnostics;
    }
    remove_tree(folder);
}

}  // namespace
