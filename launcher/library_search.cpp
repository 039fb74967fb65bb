// Where the launchers and the self-contained stub find "qvapi.dll", every
// candidate a full path, in this order:
//   1. the install folder of the build, named by the image's folder record
//      (its first source-list record when that name ends with a backslash);
//   2. the program's own folder;
//   3. the folder that "qv20.dat" in the Windows folder names, its bytes used
//      as read; "D:\qvc\" when that file is missing or empty.
// The bare name is never passed to LoadLibraryA: its search takes in the
// current folder, where anyone may leave a "qvapi.dll". For the same reason a
// folder that is not absolute is skipped, and so is a path that does not fit
// in MAX_PATH characters. Critical-error boxes (a drive without its disk) are
// off while searching, so a folder of another machine just falls through.
#include "launcher/library_search.h"
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include "runtime/image_format.h"

#define QV_DLL_NAME          "qvapi.dll"
#define QV_SYS_DataFile      "\\qv20.dat"
#define QV_SYS_DefaultPath   "D:\\qvc\\"

// The name of the first source-list record of the image behind the stub, ""
// when the list holds no record. NULL when the file is too short for the
// header, or the record's head or name (terminated within its length) lies
// outside the file.
const char *image_folder_record(const char *buf, int size, int stubLen)
{
    if (size < stubLen + QV_EXE_HEADLEN)
        return NULL;
    const char *head = buf + stubLen;
    int srcpos, headfilepos;
    memcpy(&srcpos, head + offsetof(QVEXE, srcpos), sizeof srcpos);
    memcpy(&headfilepos, head + offsetof(QVEXE, headfilepos), sizeof headfilepos);
    if (srcpos < 0 || headfilepos < 0)
        return NULL;
    long long at = (long long)stubLen + srcpos + headfilepos;
    if (at + 2 > size)
        return NULL;
    unsigned short len;
    memcpy(&len, buf + at, sizeof len);
    if (len == 0)
        return "";
    long long name = at + QVC_FILEN_POS;
    if (name + len > size || buf[name + len - 1] != 0)
        return NULL;
    return buf + name;
}

// "X:\..." or "\\server\...": a name that no current folder can change.
static bool is_absolute(const char *folder)
{
    if (folder[0] == '\\' && folder[1] == '\\')
        return true;
    return isalpha((unsigned char)folder[0]) && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
}

// The library from folder (which ends with a separator); NULL when the folder
// is not absolute, the path does not fit or the load fails.
static HMODULE load_from_folder(const char *folder)
{
    if (!is_absolute(folder))
        return NULL;
    char path[MAX_PATH];
    int n = snprintf(path, sizeof path, "%s%s", folder, QV_DLL_NAME);
    if (n < 0 || n >= (int)sizeof path)
        return NULL;
    return LoadLibraryA(path);
}

// The library from the folder of own (the stub's file name).
static HMODULE load_from_own_folder(const char *own)
{
    char folder[MAX_PATH];
    const char *cut = strrchr(own, '\\');
    if (!cut)
        return NULL;
    size_t n = (size_t)(cut - own) + 1;
    memcpy(folder, own, n);
    folder[n] = 0;
    return load_from_folder(folder);
}

// The library from the folder that "qv20.dat" names: up to 259 bytes as read,
// the default folder when the file is missing or empty.
static HMODULE load_from_data_file(void)
{
    char path[MAX_PATH];
    char folder[MAX_PATH];
    size_t got = 0;
    UINT n = GetWindowsDirectoryA(path, MAX_PATH);
    if (n > 0 && n + sizeof QV_SYS_DataFile <= sizeof path) {
        memcpy(path + n, QV_SYS_DataFile, sizeof QV_SYS_DataFile);
        FILE *fp = fopen(path, "rb");
        if (fp) {
            got = fread(folder, 1, sizeof folder - 1, fp);
            fclose(fp);
        }
    }
    if (got == 0)
        memcpy(folder, QV_SYS_DefaultPath, sizeof QV_SYS_DefaultPath);
    else
        folder[got] = 0;
    return load_from_folder(folder);
}

HMODULE find_qv_library(const char *own, const char *first)
{
    UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE lib = NULL;
    size_t len = strlen(first);
    if (len > 0 && first[len - 1] == '\\')
        lib = load_from_folder(first);
    if (!lib)
        lib = load_from_own_folder(own);
    if (!lib)
        lib = load_from_data_file();
    SetErrorMode(mode);
    return lib;
}
