// Build tools: the install folder's own qvapi.dll, loaded by its full path
// so that its install folder is that folder.
#pragma once
#include <windows.h>
#include <stdio.h>
#include <string>

// folder with one trailing backslash; *lib gets the library, or a message
// naming tool goes to stderr and the result is false.
static inline bool load_install_library(const char *tool, const char *folderArg, std::string *folder,
                                        HMODULE *lib)
{
    *folder = folderArg;
    if (folder->empty() || (folder->back() != '\\' && folder->back() != '/'))
        *folder += '\\';
    std::string dll = *folder + "qvapi.dll";
    *lib = LoadLibraryA(dll.c_str());
    if (!*lib)
        fprintf(stderr, "%s: cannot load %s\n", tool, dll.c_str());
    return *lib != NULL;
}
