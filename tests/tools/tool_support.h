// What the test tools share: the library's start-up (linked statically, so
// no DllMain runs it: the tracker lock and the code-page tables), the install
// folder named on the command line, and whole-file reads.
#pragma once
#include <stdio.h>
#include <string>
#include "runtime/install_folder.h"
#include "support/codepage.h"
#include "support/tracker.h"

inline void tool_start(const char *installFolder)
{
    init_tracker_lock();
    init_codepage_tables();
    install_folder_set_for_tests(installFolder);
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
