// Temporary folders for the support tests.
#include "temp_dir.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>

// Empties the folder depth first, since RemoveDirectoryA removes only an empty one. The argument
// must end in a backslash, because "*" and the entry names are appended directly.
static void remove_folder(const std::string &folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following "." would recurse into this same folder without end, and ".." would climb
            // into the parent.
            if (name == "." || name == "..")
                continue;
            std::string full = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_folder(full + "\\");
            else {
                // DeleteFileA refuses a read-only file, so the attributes are reset first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

TempDir::TempDir()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    char name[256];
    snprintf(name, sizeof name, "supa_%s_%s_%lu\\", info ? info->test_suite_name() : "x",
             info ? info->name() : "x", (unsigned long)GetCurrentProcessId());
    // Parameterized tests have "/" in their names, which Windows reads as a separator, and
    // CreateDirectoryA makes just one level.
    for (char *p = name; *p; p++)
        if (*p == '/')
            *p = '_';
    path = std::string(QV_TEST_WORK_DIR) + name;
    // Clears what an earlier run with the same process id may have left.
    remove_folder(path);
    CreateDirectoryA(path.c_str(), NULL);
}

TempDir::~TempDir()
{
    remove_folder(path);
}

void put_file(const std::string &path, const std::string &bytes)
{
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

std::string get_file(const std::string &path)
{
    // A file that can't be opened and an empty one both give an empty string.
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
