// A private temporary folder per test, and small file helpers.
#pragma once
#include <string>

// A fresh folder under the test work folder named after the running test and
// the process, ending in a backslash; removed with its files on destruction.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string file(const char *name) const { return path + name; }
};

void put_file(const std::string &path, const std::string &bytes);
std::string get_file(const std::string &path);
