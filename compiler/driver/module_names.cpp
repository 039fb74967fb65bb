// File-name services of the module loaders: the cache name of a source file
// and the load of a run-time module by name.
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "runtime/install_folder.h"

#define SOURCE_NAME_MAX 259
#define NAME_HASH_LEN 9     // "~" and eight hex digits

// FNV-1a of the whole path: tells apart the paths that turn into one name.
static unsigned path_hash(const char *path)
{
    unsigned h = 2166136261u;
    for (; *path; path++)
        h = (h ^ (unsigned char)*path) * 16777619u;
    return h;
}

// The turned name keeps its readable form: separators become '_', a run of
// them one '_'. A literal '_' makes that ambiguous (C:\a_b\c.cpp and
// C:\a\b_c.cpp turn alike) and a cut loses the end of the path, so such a
// name gets "~" and a hash of the whole path before the extension, and a
// name too long for desptr is shortened in front of that mark, never at
// its extension. A name that cannot keep its extension is left empty.
extern "C" void __stdcall QV_changefilename(char *desptr, int deslen, const char *dirptr,
                                            const char *srcptr, const char *extptr)
{
    if (!desptr || deslen <= 0)
        return;
    desptr[0] = 0;
    if (!srcptr)
        return;
    char changed[SOURCE_NAME_MAX + 1];
    int n = 0;
    bool ambiguous = strlen(srcptr) > SOURCE_NAME_MAX;
    for (int i = 0; srcptr[i] && i < SOURCE_NAME_MAX; i++) {
        char c = srcptr[i];
        if (c == '_')
            ambiguous = true;
        if (c == ':' || c == '/' || c == '\\') {
            char next = srcptr[i + 1];
            if (next == '/' || next == '\\')
                continue;
            c = '_';
        }
        changed[n++] = c;
    }
    changed[n] = 0;
    const char *folder = QV_path();
    if (!folder)
        folder = "";
    if (!dirptr)
        dirptr = "";
    if (!extptr)
        extptr = "";
    int fixed = (int)(strlen(folder) + strlen(dirptr) + strlen(extptr));
    if (fixed + n > deslen - 1)
        ambiguous = true;
    if (!ambiguous) {
        snprintf(desptr, (size_t)deslen, "%s%s%s%s", folder, dirptr, changed, extptr);
        return;
    }
    int room = deslen - 1 - fixed - NAME_HASH_LEN;
    if (room <= 0)
        return;
    if (n > room)
        n = room;
    changed[n] = 0;
    snprintf(desptr, (size_t)deslen, "%s%s%s~%08x%s", folder, dirptr, changed, path_hash(srcptr), extptr);
}

int load_module_by_name(const char *name, char **image, int *length)
{
    if (!name)
        return 2;
    char path[MAX_PATH];
    QV_getFile(path, MAX_PATH, name);
    int result = load_script_image(path, image, length);
    if (result != 2)
        return result;
    char lower[MAX_PATH];
    snprintf(lower, sizeof(lower), "%s", name);
    for (char *p = lower; *p; p++)
        *p = (char)tolower((unsigned char)*p);
    char *cpp = strstr(lower, ".cpp");
    if (!cpp)
        return 2;
    memcpy(cpp, ".exp", 5);
    QV_getFile(path, MAX_PATH, lower);
    return load_script_image(path, image, length) == 0 ? 0 : 2;
}
