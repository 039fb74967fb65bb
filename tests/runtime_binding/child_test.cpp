// Paths that end the process: a call through a row that could not be bound,
// and an extended table whose module cannot be loaded. Each runs in a child
// process whose exit code, output and report file are checked.
#include "binding_fixture.h"

namespace {

class NativeChild : public BindingTest {
protected:
    // Runs the child tool with args; returns its exit code, its output in *out.
    DWORD run_child(const std::string &args, std::string *out)
    {
        std::string text;
        DWORD code = run_program("\"" + program_folder() + "tool_binding_child.exe\" " + args, folder + "child.out",
                                 &text);
        // The child's stdout is in text mode.
        out->clear();
        for (char ch : text)
            if (ch != '\r')
                out->push_back(ch);
        return code;
    }
    std::string folder_arg() const
    {
        return "\"" + folder + "\\\""; // a trailing backslash before a quote needs doubling
    }
};

TEST_F(NativeChild, CallThroughUnboundRowEndsRun)
{
    const struct { const char *answer; int trap_boxes; int prompt_boxes; } cases[] = {
        {"yes", 1, 2}, {"no", 0, 1}, {"declined", 0, 0},
    };
    for (auto &c : cases) {
        DeleteFileA(report_file().c_str());
        std::string out;
        DWORD code = run_child("trap " + folder_arg() + " " + c.answer, &out);
        EXPECT_EQ(code, (DWORD)QV_EXIT_UNBOUND_CALL) << c.answer << "\n" << out;
        EXPECT_NE(out.find("BOUND trap\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("RETURNED"), std::string::npos) << out;
        size_t trap_box = out.find("BOX DU20.93| qv_child_missing_function// this function was called but could "
                                   "not be bound./ The program ends.");
        EXPECT_EQ(trap_box != std::string::npos, c.trap_boxes == 1) << c.answer << "\n" << out;
        size_t boxes_seen = 0;
        for (size_t at = out.find("BOX "); at != std::string::npos; at = out.find("BOX ", at + 1))
            boxes_seen++;
        EXPECT_EQ(boxes_seen, (size_t)(c.trap_boxes + c.prompt_boxes)) << c.answer << "\n" << out;
        std::string lines = report();
        EXPECT_NE(lines.find("\r\n(msvcrt.dll)   qv_child_missing_function        was called but is not bound"),
                  std::string::npos)
            << c.answer << "\n" << lines;
        EXPECT_EQ(lines.find("\r\n(msvcrt.dll)   qv_child_missing_function"), 0u) << lines;
    }
}

// Without "qvfunc.cpp" the first extended binding shows the error box, unless
// a prompt was declined, and ends the process with a failure code (never 0);
// "y.err" names the missing module.
TEST_F(NativeChild, MissingFunctionTableModuleEndsProcess)
{
    for (int state : {0, 1}) {
        DeleteFileA((folder + "y.err").c_str());
        std::string out;
        DWORD code = run_child("functable " + folder_arg() + " " + std::to_string(state), &out);
        EXPECT_EQ(code, (DWORD)QV_EXIT_FUNC_TABLE_FAILED) << out;
        EXPECT_EQ(out.find("RETURNED"), std::string::npos) << out;
        bool boxed = out.find("BOX File has errors. See y.err|qvfunc.cpp\n") != std::string::npos;
        EXPECT_EQ(boxed, state == 0) << state << "\n" << out;
        EXPECT_NE(code, 0u);
        EXPECT_EQ(read_whole_file(folder + "y.err"), "qvfunc.cpp : error : the module's source cannot be found\r\n");
    }
}

} // namespace
