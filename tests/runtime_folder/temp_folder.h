// Temporary folders and small files for the install-folder tests.
#pragma once
#include <windows.h>
#include <string>

// A fresh folder under the test work folder, named after the running test and
// the process, ending in a backslash; removed with everything in it on exit.
struct TempFolder {
    std::string path;
    TempFolder();
    ~TempFolder();
    // path + name; a name ending in a backslash is created as a folder.
    std::string make(const std::string &name) const;
};

void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
void remove_tree(const std::string &folder);
