// Helpers shared by the test programs: whole-file reads and writes, fresh
// folders of the running test under the test work folder, per-test install
// folders, and child processes whose exit code and output are collected.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The file's bytes; empty when it cannot be read.
std::string read_whole_file(const std::string &path);
// Writes bytes as the whole file; a file that cannot be created fails the test.
void write_whole_file(const std::string &path, const std::string &bytes);
bool file_exists(const std::string &path);
// Copies the folder's files and subfolders into to (made when missing);
// both names end in a backslash.
void copy_tree(const std::string &from, const std::string &to);
// Removes the folder with everything in it (read-only files too); the name
// may end in a backslash or not.
void remove_tree(const std::string &folder);

// QV_TEST_WORK_DIR + "<prefix>_<suite>_<test><tag>_<pid>\" for the running
// test in process pid ('/' of parameterized names becomes '_'), so that no
// two tests or test processes share a folder.
std::string test_folder_path(const char *prefix, const char *tag = "",
                             unsigned long pid = GetCurrentProcessId());
// test_folder_path removed if left over and made again, empty.
std::string fresh_test_folder(const char *prefix, const char *tag = "");

// A fresh test folder (see test_folder_path), ending in a backslash; removed
// with everything in it on destruction.
struct TempFolder {
    std::string path;
    explicit TempFolder(const char *prefix, const char *tag = "");
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    std::string file(const std::string &name) const { return path + name; }
    // path + name; a name ending in a backslash is created as a folder.
    std::string make(const std::string &name) const;
};

// What set_up_install_folder puts into the folder.
enum InstallContents {
    INSTALL_EMPTY = 0,
    INSTALL_MESSAGE_FILE = 1,   // a copy of the source tree's data\qv.cmp
    INSTALL_SUPPORT_FILE = 2,   // a non-empty "qv.ah"
};
// A fresh test folder with the contents asked for, made the install folder
// (install_folder_set_for_tests); returns its path, ending in a backslash.
std::string set_up_install_folder(const char *prefix, int contents);

// The library is linked statically, so no DllMain runs its start-up: a test
// program registers this with testing::AddGlobalTestEnvironment.
class LibraryStart : public testing::Environment {
public:
    void SetUp() override;
};

// Starts command with its standard output and error going to out_file (its
// input is the caller's), with child_var set to "1" in its environment when
// given, and waits for it. Returns the exit code (0xFFFFFFFF, with a test
// failure, when it cannot be started or does not end) and the file's bytes in
// *out; *child_pid gets the child's process id when asked.
DWORD run_program(const std::string &command, const std::string &out_file, std::string *out,
                  const char *child_var = NULL, DWORD *child_pid = NULL);
// How run_program_piped starts its child.
struct PipedRun {
    const char *folder = NULL;       // working folder; NULL: the caller's
    const char *child_var = NULL;    // set to "1" in the child's environment
    const std::string *input = NULL; // fed to its standard input; NULL: the caller's input
    bool errors_too = true;          // standard error read with the output; else the caller's
};
// Starts command with its standard output read through a pipe, waits for it
// and returns everything it wrote; *code gets the exit code when it could be
// started (a test failure otherwise).
std::string run_program_piped(const std::string &command, DWORD *code, const PipedRun &how = PipedRun());
// The command that starts this test program again for the tests of filter.
std::string self_command(const std::string &filter);
// Folder of the running test program, ending in a backslash.
std::string program_folder();
// The full name ("Suite.Test") of the running test.
std::string current_test_name();
// The text leaf.dll's get_a_str returns, loaded from path; a text in
// angle brackets when the DLL or its export is missing.
std::string leaf_dll_text(const std::string &path);
// The text without its carriage returns (a child's text-mode output).
std::string without_returns(const std::string &text);
// The lines of text, without their line ends ("\n" or "\r\n").
std::vector<std::string> text_lines(const std::string &text);
// Expects got to hold the lines of expected, one test failure per line that
// differs (so that a difference names its item) and one when they end apart.
void expect_same_lines(const std::string &expected, const std::string &got);
