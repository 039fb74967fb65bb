// Script pages with C/C++ blocks, built and run as a user does: qvc.exe of a
// copy of the built install folder (with the real web module) in a work
// folder of its own. The sample pair.js reaches leaf.dll through the import
// block of its C/C++ block: "qvc pair.js" writes pair.exe, which prints the
// DLL's text, and "qvc -c pair.js" builds and runs it at once. A page whose
// blocks give a result and fail to compile shows what cppRun hands back and
// what reaches "j.err".
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "test_files.h"

namespace {

bool ends_with(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool has_line(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ScriptPage : public testing::Test {
protected:
    static std::string install;
    std::string work;

    static void SetUpTestSuite()
    {
        install = std::string(QV_TEST_WORK_DIR) + "qvpinst_" + std::to_string(GetCurrentProcessId()) + "\\";
        remove_tree(install);
        copy_tree(QV_TEST_DIST_DIR, install);
        DeleteFileA((install + "j.err").c_str());
    }

    static void TearDownTestSuite() { remove_tree(install); }

    void SetUp() override { work = fresh_test_folder("qvp"); }
    void TearDown() override { remove_tree(work); }

    // The lines of a child's output in the work folder.
    std::vector<std::string> run(const std::string &command, DWORD *code)
    {
        PipedRun how;
        how.folder = work.c_str();
        how.child_var = "QV_STUB_BOX_TO_STDERR";
        *code = 0xFFFFFFFF;
        return text_lines(run_program_piped(command, code, how));
    }

    std::vector<std::string> qvc(const std::string &args, std::string *text)
    {
        DWORD code;
        std::vector<std::string> lines = run("\"" + install + "qvc.exe\" " + args, &code);
        *text = "";
        for (const std::string &line : lines)
            *text += line + "\n";
        EXPECT_EQ(0u, code) << args << "\n" << *text;
        return lines;
    }

    // The DLL's text as a block prints it with "%s\n".
    std::string leaf_text()
    {
        return leaf_dll_text(install + "leaf.dll") + "\n";
    }
};

std::string ScriptPage::install;

TEST_F(ScriptPage, PairPrintsTheDllTextBuiltAndRun)
{
    ASSERT_TRUE(CopyFileA((install + "samples\\pair.js").c_str(), (work + "pair.js").c_str(), FALSE));
    const std::string text = leaf_text();
    ASSERT_EQ(66u + 1, text.size());
    const std::vector<std::string> two = text_lines(text);
    ASSERT_EQ(2u, two.size());

    // Build only: the script executable, no run of the page.
    std::string out;
    std::vector<std::string> lines = qvc("pair.js", &out);
    EXPECT_EQ(std::string::npos, out.find("script error")) << out;
    EXPECT_FALSE(has_line(lines, two[0])) << out;
    ASSERT_TRUE(file_exists(work + "pair.exe")) << out;

    // The executable runs the page: its block is compiled (the compile
    // messages come first) and prints the text of the DLL's build.
    DWORD code;
    lines = run("\"" + work + "pair.exe\"", &code);
    EXPECT_EQ(0u, code);
    ASSERT_GE(lines.size(), 3u);
    size_t n = lines.size();
    EXPECT_TRUE(ends_with(lines[n - 3], "pair.js - compiled OK.")) << lines[n - 3];
    EXPECT_EQ(two[0], lines[n - 2]);
    EXPECT_EQ(two[1], lines[n - 1]);

    // Build and run at once.
    lines = qvc("-c pair.js", &out);
    EXPECT_NE(std::string::npos, out.find("pair.js - compiled OK.\n" + text)) << out;
    EXPECT_EQ(std::string::npos, out.find("script error")) << out;
    EXPECT_EQ("", read_whole_file(install + "j.err"));
}

TEST_F(ScriptPage, BlocksGiveMainsResultOrAnError)
{
    write_whole_file(work + "blocks.js",
                     "print('ran', cppRun('int main() { return 6 * 7; }'));\n"
                     "print('bad', cppRun('int main()\\n{\\n    return missing;\\n}\\n'));\n"
                     "print('empty', cppRun(''));\n"
                     "print('void', cppRun('#include <stdio.h>\\nvoid main() { printf(\"in the block\\\\n\"); }'));\n");
    std::string out;
    std::vector<std::string> lines = qvc("-c blocks.js", &out);
    for (const char *line : { "ran 42", "bad undefined", "empty undefined", "in the block", "void 0" })
        EXPECT_TRUE(has_line(lines, line)) << line << "\n" << out;
    EXPECT_NE(std::string::npos, out.find("blocks.js --- 2 script error(s)")) << out;
    std::string err = read_whole_file(install + "j.err");
    EXPECT_NE(std::string::npos, err.find("blocks.js: cppRun: the C/C++ block has errors:")) << err;
    EXPECT_NE(std::string::npos, err.find("(3)")) << err;
    EXPECT_NE(std::string::npos, err.find("C2065")) << err;
    EXPECT_NE(std::string::npos, err.find("blocks.js: cppRun: no C/C++ text to compile")) << err;
}

}  // namespace
