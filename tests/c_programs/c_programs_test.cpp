// The test programs of tests/c/ and tests/cpp/: each is compiled and run by
// the library (tool_qvrun, in a child process) and by the cross gcc or g++
// (gcc_<name>.exe); both must end with 0 (no failed check) and print the same
// text. Every program is compiled as it stands, with the system headers of
// the build's install folder (unless it defines QVNOH itself); a program
// that also carries its own declarations under `#ifdef QVNOH` is compiled
// that way too.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "test_files.h"

namespace {

testing::Environment *const library_start = testing::AddGlobalTestEnvironment(new LibraryStart);

std::string source_path(const std::string &file)
{
    return QV_TEST_SOURCE_DIR "tests\\" + file;
}

// The programs of tests\c and tests\cpp as "c\\name.c" and "cpp\\name.cpp";
// with ownDeclarations only those that can be compiled without the headers.
std::vector<std::string> topic_files(bool ownDeclarations)
{
    std::vector<std::string> files;
    const char *const folders[] = { "c", "cpp" };
    for (const char *folder : folders) {
        WIN32_FIND_DATAA found;
        std::string pattern = std::string(QV_TEST_SOURCE_DIR "tests\\") + folder + "\\*." + folder;
        HANDLE h = FindFirstFileA(pattern.c_str(), &found);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            std::string file = std::string(folder) + "\\" + found.cFileName;
            if (!ownDeclarations || read_whole_file(source_path(file)).find("#ifdef QVNOH") != std::string::npos)
                files.push_back(file);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    return files;
}

std::string topic_name(const std::string &file)
{
    size_t slash = file.find('\\'), dot = file.rfind('.');
    return file.substr(slash + 1, dot - slash - 1);
}

// Copies the files of folder from into folder to (both ending in a
// backslash), without subfolders.
void copy_files(const std::string &from, const std::string &to)
{
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((from + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    CreateDirectoryA(to.c_str(), NULL);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            write_whole_file(to + found.cFileName, read_whole_file(from + found.cFileName));
    } while (FindNextFileA(h, &found));
    FindClose(h);
}

// Compiles and runs the program with tool_qvrun (noHeaders: with its own
// declarations) in a fresh install folder, and compares its output with the
// reference build's. The programs run in the install folder, where they may
// leave files.
void compare_with_reference(const std::string &file, bool noHeaders)
{
    std::string name = topic_name(file);
    std::string folder = set_up_install_folder("cprog", INSTALL_MESSAGE_FILE);
    if (!noHeaders) {
        write_whole_file(folder + "qv.ah", read_whole_file(QV_TEST_DIST_DIR "qv.ah"));
        copy_files(QV_TEST_DIST_DIR "include\\", folder + "include\\");
        copy_files(QV_TEST_DIST_DIR "src\\", folder + "src\\");
    }
    PipedRun how;
    how.folder = folder.c_str();
    DWORD reference = 0, ours = 0;
    std::string expected = run_program_piped("\"" + program_folder() + "gcc_" + name + ".exe\"", &reference, how);
    ASSERT_EQ(0u, reference) << "the reference build fails its check at line " << reference;
    // The folder goes without its final backslash, which would quote the quote.
    std::string bare = folder.substr(0, folder.size() - 1);
    std::string got = run_program_piped("\"" + program_folder() + "tool_qvrun.exe\" " + (noHeaders ? "--noh " : "") +
                                            "\"" + bare + "\" \"" + source_path(file) + "\"",
                                        &ours, how);
    EXPECT_EQ(0u, ours) << (ours == 200 ? "compile errors" : ours == 201 ? "the image did not run"
                                                                     : "first failing check at line " + std::to_string(ours));
    EXPECT_EQ(expected, got);
    remove_tree(folder);
}

class CProgram : public testing::TestWithParam<std::string> {};

TEST_P(CProgram, MatchesTheReferenceCompiler)
{
    compare_with_reference(GetParam(), false);
}

class CProgramOwnDeclarations : public testing::TestWithParam<std::string> {};

TEST_P(CProgramOwnDeclarations, MatchesTheReferenceCompiler)
{
    compare_with_reference(GetParam(), true);
}

std::string param_name(const testing::TestParamInfo<std::string> &info)
{
    return topic_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(Topics, CProgram, testing::ValuesIn(topic_files(false)), param_name);
INSTANTIATE_TEST_SUITE_P(Topics, CProgramOwnDeclarations, testing::ValuesIn(topic_files(true)), param_name);

}  // namespace
