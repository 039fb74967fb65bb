// A private install folder for one test: the built install folder's support
// file, message file, library, headers and run-time sources copied into a
// fresh test folder, so that "y.err" and the cache in "www\" are the test's
// own. Requests run in a child host (tool_entry_host) whose output is
// returned, so that a crash ends the child and not the test.
#pragma once
#include <string>
#include "test_files.h"

struct InstallCopy {
    std::string path;   // ends in a backslash
    explicit InstallCopy(const char *prefix);
    ~InstallCopy();
    InstallCopy(const InstallCopy &) = delete;
    InstallCopy &operator=(const InstallCopy &) = delete;
    std::string file(const std::string &name) const { return path + name; }
    void write(const std::string &name, const std::string &text) const { write_whole_file(path + name, text); }
};

// True when the built install folder carries "qv.ah" (the tests that compile
// need its snapshot and stubs).
bool dist_has_support_file(void);

// Output of command with line ends as "\n"; *code gets its exit code.
std::string run_for_lines(const std::string &command, DWORD *code = NULL);
// Output of tool_entry_host run on folder with the request words (each
// quoted), line ends as "\n"; *code gets its exit code.
std::string host_request(const InstallCopy &folder, const std::string &words, DWORD *code = NULL);

// Last-write time of a file, 0 when missing.
long long write_time_of(const std::string &path);
// Moves a file's last-write time forward by seconds.
void touch_forward(const std::string &path, int seconds);
