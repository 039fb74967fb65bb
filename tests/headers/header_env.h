// What the header probes share: the real install folder of the build, an
// empty extended native table (the probes need only the built-in rows), and
// C programs compiled against the headers and run with their standard
// output caught.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include "c_program.h"

class HeaderTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    // Compiles source as "probe.c"; fails the test with the messages when
    // it does not compile.
    static bool compile(const std::string &source, CProgram *program);
    // Runs the program; its standard output in *out, main's result returned
    // (-1000 when the image did not run).
    static int run(const CProgram &program, std::string *out);
};
