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
    size_t a = 0, b = 0;
    while (a < expected.size() || b < out.size()) {
        size_t ea = expected.find('\n', a), eb = out.find('\n', b);
        std::string want = expected.substr(a, ea == std::string::npos ? std::string::npos : ea - a);
        std::string got = out.substr(b, eb == std::string::npos ? std::string::npos : eb - b);
        if (!want.empty() && want.back() == '\r')
            want.pop_back();
        EXPECT_EQ(got, want);
        if (ea == std::string::npos || eb == std::string::npos) {
            EXPECT_EQ(ea == std::string::npos, eb == std::string::npos) << "the outputs end apart";
            break;
        }
        a = ea + 1;
        b = eb + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ReferenceProbe, testing::Values("layout", "bodies"));

}
