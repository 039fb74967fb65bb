// The test programs of tests/c/ and tests/cpp/: each is compiled and run by
// the library (tool_qvrun, in a child process) and by the cross gcc or g++
// (gcc_<name>.exe); both must end with 0 (no failed check) and print the same
// text.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "test_files.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

// The programs of tests\c and tests\cpp as "c\\name.c" and "cpp\\name.cpp".
std::vector<std::string> topic_files()
{
    std::vector<std::string> files;
    const char *const folders[] = { "c", "cpp" };
    for (const char *folder : folders) {
        WIN32_FIND_DATAA found;
        std::string pattern = std::string(QV_TEST_SOURCE_DIR "tests\\") + folder + "\\*." + folder;
        HANDLE h = FindFirstFileA(pattern.c_str(), &found);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do
            files.push_back(std::string(folder) + "\\" + found.cFileName);
        while (FindNextFileA(h, &found));
        FindClose(h);
    }
    return files;
}

std::string topic_name(const std::string &file)
{
    size_t slash = file.find('\\'), dot = file.rfind('.');
    return file.substr(slash + 1, dot - slash - 1);
}

class CProgram : public testing::TestWithParam<std::string> {};

TEST_P(CProgram, MatchesTheReferenceCompiler)
{
    std::string name = topic_name(GetParam());
    std::string folder = set_up_install_folder("cprog", INSTALL_MESSAGE_FILE);
    std::string source = QV_TEST_SOURCE_DIR "tests\\" + GetParam();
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

INSTANTIATE_TEST_SUITE_P(Topics, CProgram, testing::ValuesIn(topic_files()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             return topic_name(info.param);
                         });

}  // namespace
