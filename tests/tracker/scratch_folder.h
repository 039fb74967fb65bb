// A fresh folder per test under the test work folder, removed at the end.
#pragma once
#include <windows.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>

// Gives a test a folder of its own, named after suite, test, tag and process id, with helpers to
// look at the files in it. The constructor clears and creates the folder and the destructor
// deletes it with its contents, so the object has to outlive every use of its path.
struct ScratchFolder {
    std::string path;  // ends in a backslash

    explicit ScratchFolder(const char *tag = "")
    {
        const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
        char name[256];
        snprintf(name, sizeof name, "supb_%s_%s%s_%lu\\", info ? info->test_suite_name() : "x",
                 info ? info->name() : "x", tag, GetCurrentProcessId());
        // Names of parameterised tests contain slashes, which Windows would take as folder
        // separators.
        for (char *p = name; *p; p++)
            if (*p == '/')
                *p = '_';
        path = std::string(QV_TEST_WORK_DIR) + name;
        remove_tree(path);
        CreateDirectoryA(path.c_str(), NULL);
    }
    ~ScratchFolder() { remove_tree(path); }

    static void remove_tree(const std::string &folder)
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string name = fd.cFileName;
                // Following these entries would recurse without end or climb out of the folder.
                if (name == "." || name == "..")
                    continue;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    remove_tree(folder + name + "\\");
                else
                    DeleteFileA((folder + name).c_str());
            } while (FindNextFileA(h, &fd));
            // An open search handle can keep the folder from being removed.
            FindClose(h);
        }
        RemoveDirectoryA(folder.c_str());
    }
};

// A missing file and an empty one both give an empty string.
inline std::string read_whole_file(const std::string &path)
{
    std::string bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp)
        return bytes;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        bytes.append(buf, n);
    fclose(fp);
    return bytes;
}

inline bool path_exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
