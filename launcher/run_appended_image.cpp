// The launcher stub: reads its own file (the stub itself, QVW_EXE_LEN bytes,
// then a compiled image), finds "qvapi.dll" and hands the whole file to the
// library's export QV_RunFunction, which checks, loads and runs the image.
// Nothing of the library is imported: it is bound with LoadLibraryA and
// GetProcAddress.
//
// The library is looked for in this order, every candidate a full path:
//   1. the install folder of the build, named by the image's folder record
//      (its first source-list record when that name ends with a backslash);
//   2. the stub's own folder, then the system folder, then the Windows folder;
//   3. the folder that "qv20.dat" in the Windows folder names, its bytes used
//      as read; "D:\qvc\" when that file is missing or empty.
// The bare name is never passed to LoadLibraryA: its search takes in the
// current folder, where anyone may leave a "qvapi.dll". For the same reason a
// folder that is not absolute is skipped, and so is a path that does not fit
// in MAX_PATH characters. Critical-error boxes (a drive without its disk) are
// off while searching, so a folder of another machine just falls through.
//
// Boxes: with the environment variable QV_STUB_BOX_TO_STDERR set to "1" a
// box's caption and text go to standard error instead of a window, so that
// tests can read them without a display.
#include "launcher/run_appended_image.h"
#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "runtime/image_format.h"

#define QV_DLL_NAME          "qvapi.dll"
#define QV_RUN_EXPORT        "QV_RunFunction"
#define QV_SYS_DataFile      "\\qv20.dat"
#define QV_SYS_DefaultPath   "D:\\qvc\\"
#define QV_BOX_VARIABLE      "QV_STUB_BOX_TO_STDERR"

#define TEXT_NO_DLL          "Cannot Find DLL File \"%s\""
#define TEXT_NO_FUNCTION     "Cannot Find Function: \"%s\" in DLL file: \"%s\" "
#define TEXT_INVALID         "This is a Invalidate EXE file."
#define TEXT_VERSION         "This is a Version Error EXE file."

// The library's export, in the C calling convention.
typedef int (*run_function_fn)(char *buf, int size, ptrdiff_t argc, char **argv, char **envp, void *hInstance,
                               void *hPrevInstance, char *lpCmdLine, int nCmdShow, void *pdat);

static void show_box(const char *text)
{
    char flag[4];
    DWORD n = GetEnvironmentVariableA(QV_BOX_VARIABLE, flag, sizeof flag);
    if (n == 1 && flag[0] == '1') {
        char line[600];
        int len = snprintf(line, sizeof line, "%s: %s\n", QV_TITLE, text);
        if (len < 0 || len >= (int)sizeof line)
            len = (int)sizeof line - 1;
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, (DWORD)len, &written, NULL);
        return;
    }
    MessageBoxA(NULL, text, QV_TITLE, MB_OK | MB_ICONERROR);
}

// The whole file in a buffer from malloc and its size; NULL when it cannot be
// opened, measured or read, or when no buffer of its size can be had.
static char *read_whole_file(const char *path, int *size)
{
    FILE *fp = fopen(path, "rb");
    if (!fp)
        return NULL;
    char *buf = NULL;
    long len = -1;
    if (fseek(fp, 0, SEEK_END) == 0)
        len = ftell(fp);
    if (len > 0 && len < INT_MAX && fseek(fp, 0, SEEK_SET) == 0) {
        buf = (char *)malloc((size_t)len);
        if (buf && fread(buf, 1, (size_t)len, fp) != (size_t)len) {
            free(buf);
            buf = NULL;
        }
    }
    fclose(fp);
    *size = (int)len;
    return buf;
}

// The name of the first source-list record of the image behind the stub, ""
// when the list holds no record. NULL when the file is too short for the
// header, or the record's head or name (terminated within its length) lies
// outside the file.
static const char *first_record_name(const char *buf, int size)
{
    if (size < QVW_EXE_LEN + QV_EXE_HEADLEN)
        return NULL;
    const char *head = buf + QVW_EXE_LEN;
    int srcpos, headfilepos;
    memcpy(&srcpos, head + offsetof(QVEXE, srcpos), sizeof srcpos);
    memcpy(&headfilepos, head + offsetof(QVEXE, headfilepos), sizeof headfilepos);
    if (srcpos < 0 || headfilepos < 0)
        return NULL;
    long long at = (long long)QVW_EXE_LEN + srcpos + headfilepos;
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

// The library from the folder that get (GetSystemDirectoryA or
// GetWindowsDirectoryA) gives.
static HMODULE load_from_system_folder(UINT(WINAPI *get)(LPSTR, UINT))
{
    char folder[MAX_PATH];
    UINT n = get(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH - 1)
        return NULL;
    if (folder[n - 1] != '\\') {
        folder[n] = '\\';
        folder[n + 1] = 0;
    }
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

static HMODULE find_library(const char *own, const char *first)
{
    UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE lib = NULL;
    size_t len = strlen(first);
    if (len > 0 && first[len - 1] == '\\')
        lib = load_from_folder(first);
    if (!lib)
        lib = load_from_own_folder(own);
    if (!lib)
        lib = load_from_system_folder(GetSystemDirectoryA);
    if (!lib)
        lib = load_from_system_folder(GetWindowsDirectoryA);
    if (!lib)
        lib = load_from_data_file();
    SetErrorMode(mode);
    return lib;
}

void run_appended_image(int argc, char **argv, char **envp, HINSTANCE hInstance, HINSTANCE hPrevInstance,
                        char *lpCmdLine, int nCmdShow)
{
    // A file the stub cannot read, or one too short to hold the header and
    // the first source-list record, holds no image to run.
    char own[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, own, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        show_box(TEXT_INVALID);
        return;
    }
    if (n > 4 && _stricmp(own + n - 4, ".exe") != 0) {
        if (n + 4 >= MAX_PATH) {
            show_box(TEXT_INVALID);
            return;
        }
        memcpy(own + n, ".exe", 5);
    }
    int size = 0;
    char *buf = read_whole_file(own, &size);
    const char *first = buf ? first_record_name(buf, size) : NULL;
    if (!first) {
        free(buf);
        show_box(TEXT_INVALID);
        return;
    }

    char text[MAX_PATH * 2];
    HMODULE lib = find_library(own, first);
    if (!lib) {
        free(buf);
        snprintf(text, sizeof text, TEXT_NO_DLL, QV_DLL_NAME);
        show_box(text);
        return;
    }
    run_function_fn run = (run_function_fn)(void *)GetProcAddress(lib, QV_RUN_EXPORT);
    if (!run) {
        free(buf);
        snprintf(text, sizeof text, TEXT_NO_FUNCTION, QV_RUN_EXPORT, QV_DLL_NAME);
        show_box(text);
        FreeLibrary(lib);
        return;
    }
    int result = run(buf, size, argc, argv, envp, hInstance, hPrevInstance, lpCmdLine, nCmdShow, NULL);
    free(buf);
    if (result == QV_RUN_ERR)
        show_box(TEXT_INVALID);
    else if (result == QV_RUN_VERERR)
        show_box(TEXT_VERSION);
    FreeLibrary(lib);
}
