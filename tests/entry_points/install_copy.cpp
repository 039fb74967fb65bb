// Private install folders and the child host of the entry-point tests.
#include "install_copy.h"
#include <windows.h>

// The function-table module used while the install folder has none: no
// extended rows.
static const char stand_in_func_table[] =
    "struct XFUN { char *str; int dllno; void *func; };\n"
    "struct XDLL { char *str; void *hdll; };\n"
    "static void get_function(XFUN **f, int *fc, XDLL **d, int *dc, XFUN *b, int bc)\n"
    "{ *f = 0; *fc = 0; *d = 0; *dc = 0; }\n"
    "int main(int argc, char **argv) { *(void **)argc = (void *)get_function; return 0; }\n";

bool dist_has_support_file(void)
{
    return file_exists(std::string(QV_TEST_DIST_DIR) + "qv.ah");
}

InstallCopy::InstallCopy(const char *prefix)
{
    path = fresh_test_folder(prefix);
    std::string dist = QV_TEST_DIST_DIR;
    // A file that the built folder lacks is missing from the copy too, without an error here;
    // tests that need qv.ah ask dist_has_support_file first.
    for (const char *name : {"qv.ah", "qv.cmp", "qvapi.dll"})
        CopyFileA((dist + name).c_str(), (path + name).c_str(), FALSE);
    copy_tree(dist + "include\\", path + "include\\");
    copy_tree(dist + "src\\", path + "src\\");
    CreateDirectoryA((path + "www").c_str(), NULL);
    // Has to follow the copy of src, so that a module delivered with the install folder is kept.
    if (!file_exists(path + "src\\qvfunc.cpp"))
        write_whole_file(path + "src\\qvfunc.cpp", stand_in_func_table);
}

InstallCopy::~InstallCopy()
{
    remove_tree(path);
}

std::string run_for_lines(const std::string &command, DWORD *code)
{
    DWORD exitCode = 0;
    std::string out = run_program_piped(command, &exitCode);
    if (code)
        *code = exitCode;
    // The child's standard output is in text mode.
    return without_returns(out);
}

std::string host_request(const InstallCopy &folder, const std::string &words, DWORD *code)
{
    // A backslash before the closing quote would escape it.
    std::string bare = folder.path.substr(0, folder.path.size() - 1);
    // The folder is the host's first argument, and words goes in unchanged, so callers quote paths
    // themselves.
    return run_for_lines("\"" + program_folder() + "tool_entry_host.exe\" \"" + bare + "\" " + words, code);
}

long long write_time_of(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info))
        return 0;
    // Joins the two halves into one number, so that times can be compared and added to.
    return ((long long)info.ftLastWriteTime.dwHighDateTime << 32) | info.ftLastWriteTime.dwLowDateTime;
}

void touch_forward(const std::string &path, int seconds)
{
    // File times count units of 100 nanoseconds, 10000000 to the second: 5 seconds add 50000000.
    long long t = write_time_of(path) + (long long)seconds * 10000000;
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, 0, NULL);
    // A failed assertion leaves only this function; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)t;
    ft.dwHighDateTime = (DWORD)(t >> 32);
    // The null arguments leave the creation and last-access times as they are.
    SetFileTime(h, NULL, NULL, &ft);
    CloseHandle(h);
}
