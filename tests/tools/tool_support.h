// What the test tools share: the library's start-up (linked statically, so
// no DllMain runs it: the tracker lock and the code-page tables), the install
// folder named on the command line, whole-file reads, and the built-in rows
// alone for an install folder without the function-table module.
#pragma once
#include <stdio.h>
#include <string>
#include <windows.h>
#include "runtime/install_folder.h"
#include "runtime/native_binding.h"
#include "support/codepage.h"
#include "support/tracker.h"

inline void tool_start(const char *installFolder)
{
    init_tracker_lock();
    init_codepage_tables();
    install_folder_set_for_tests(installFolder);
}

inline void tool_empty_extended_table(FUN_DATA **pFun, int *pFunCount, DLL_DATA **pDll, int *pDllCount,
                                      FUN_DATA *, int)
{
    *pFun = NULL;
    *pFunCount = 0;
    *pDll = NULL;
    *pDllCount = 0;
}

// An install folder (ending in a backslash) without "src\qvfunc.cpp" gets an
// empty extended table: compiles then bind only the built-in native rows,
// instead of ending the process for the missing module.
inline void tool_builtin_rows_without_table_module(const std::string &folder)
{
    if (GetFileAttributesA((folder + "src\\qvfunc.cpp").c_str()) == INVALID_FILE_ATTRIBUTES)
        native_binding_set_table_entry_for_tests(tool_empty_extended_table);
}

// The folder named on the command line, ending in a backslash.
inline std::string tool_folder(const char *arg)
{
    std::string folder = arg;
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

// The file's bytes in *bytes; false when it cannot be opened.
inline bool tool_read_file(const char *path, std::string *bytes)
{
    bytes->clear();
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->append(chunk, n);
    fclose(f);
    return true;
}
