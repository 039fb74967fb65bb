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
        { "template <class T> T id(T v) { return v; } int main() { return 0; }", "template" },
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
