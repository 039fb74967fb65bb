// Temporary folders for the install-folder tests.
#include "temp_folder.h"
#include <gtest/gtest.h>
#include <stdio.h>

// Gives a running test its own folder and deletes it afterwards, with helpers that write and read
// files byte for byte. The name comes from the suite, the test and the process id, so two objects
// alive in one test would share a folder. Leftovers of the same name are removed before the folder
// is created.
TempFolder::TempFolder()
{
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    char name[200];
    snprintf(name, sizeof name, "rtfolder_%s_%s_%lu\\", info ? info->test_suite_name() : "x",
             info ? info->name() : "x", GetCurrentProcessId());
    // Parameterized tests have a '/' in their names, which Windows would take for a folder
    // separator.
    for (char *p = name; *p; p++)
        if (*p == '/')
            *p = '_';
    path = std::string(QV_TEST_WORK_DIR) + name;
    remove_tree(path);
    CreateDirectoryA(path.c_str(), NULL);
}

TempFolder::~TempFolder()
{
    remove_tree(path);
}

std::string TempFolder::make(const std::string &name) const
{
    std::string full = path + name;
    if (!name.empty() && name.back() == '\\')
        CreateDirectoryA(full.c_str(), NULL);
    return full;
}

void write_file(const std::string &path, const std::string &bytes)
{
    FILE *fp = fopen(path.c_str(), "wb");
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_NE(fp, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

std::string read_file(const std::string &path)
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

bool file_exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void remove_tree(const std::string &folder)
{
    std::string base = folder;
    // back() needs a character, and a lone backslash would mean the root of the current drive.
    if (base.empty())
        return;
    if (base.back() != '\\')
        base += '\\';
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((base + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            // Following ".." would delete the parent folder's contents.
            if (name == "." || name == "..")
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(base + name);
            else
                DeleteFileA((base + name).c_str());
        } while (FindNextFileA(h, &fd));
        // An open search handle would keep RemoveDirectoryA from removing the folder.
        FindClose(h);
    }
    RemoveDirectoryA(base.c_str());
}
