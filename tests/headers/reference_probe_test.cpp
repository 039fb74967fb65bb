// Programs over the headers, built by the library and by the cross gcc,
// must print the same lines: the layouts of the run time's structures, and
// the standard names the headers give bodies with the run-time traps
// (streams, errno, 32-bit time_t, setjmp, variable arguments).
#include "header_env.h"
#include "test_files.h"

namespace {

class ReferenceProbe : public HeaderTest, public testing::WithParamInterface<const char *> {};

TEST_P(ReferenceProbe, PrintsWhatTheReferenceBuildPrints)
{
    std::string name = GetParam();
    DWORD code = 0;
    std::string expected =
        run_program_piped("\"" + program_folder() + "gcc_hdr_" + name + ".exe\"", &code);
    ASSERT_EQ(code, 0u);
    std::string source = read_whole_file(QV_TEST_SOURCE_DIR "tests\\headers\\programs\\" + name + ".c");
    ASSERT_FALSE(source.empty());
    CProgram program;
    if (!compile(source, &program))
        return;
    std::string out;
    EXPECT_EQ(run(program, &out), 0);
    // Line by line, so that a difference names its structure or call.
    expect_same_lines(expected, out);
}

INSTANTIATE_TEST_SUITE_P(Programs, ReferenceProbe, testing::Values("layout", "bodies"));

}
