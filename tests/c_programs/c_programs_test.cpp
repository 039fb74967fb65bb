// The C test programs of tests/c/: each is compiled and run by the library
// (tool_qvrun, in a child process) and by the cross gcc (gcc_<name>.exe);
// both must end with 0 (no failed check) and print the same text.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "test_files.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

std::vector<std::string> topic_names()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(QV_TEST_SOURCE_DIR "tests\\c\\*.c", &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string file = found.cFileName;
        names.push_back(file.substr(0, file.size() - 2));
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

class CProgram : public testing::TestWithParam<std::string> {};

TEST_P(CProgram, MatchesTheReferenceCompiler)
{
    const std::string &name = GetParam();
    std::string folder = set_up_install_folder("cprog", INSTALL_MESSAGE_FILE);
    std::string source = QV_TEST_SOURCE_DIR "tests\\c\\" + name + ".c";
    DWORD reference = 0, ours = 0;
    std::string expected = run_program_piped("\"" + program_folder() + "gcc_" + name + ".exe\"", &reference);
    ASSERT_EQ(0u, reference) << "the reference build fails its check at line " << reference;
    // The folder goes without its final backslash, which would quote the quote.
    std::string bare = folder.substr(0, folder.size() - 1);
    std::string got = run_program_piped("\"" + program_folder() + "tool_qvrun.exe\" \"" + bare + "\" \"" + source + "\"",
                                        &ours);
    EXPECT_EQ(0u, ours) << (ours == 200 ? "compile errors" : ours == 201 ? "the image did not run"
                                                                     : "first failing check at line " + std::to_string(ours));
    EXPECT_EQ(expected, got);
    remove_tree(folder);
}

INSTANTIATE_TEST_SUITE_P(Topics, CProgram, testing::ValuesIn(topic_names()),
                         [](const testing::TestParamInfo<std::string> &info) { return info.param; });

}  // namespace
