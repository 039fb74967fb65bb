// File-name services of the module loaders: the cache name of a source file
// and the load of a run-time module by name.
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "runtime/install_folder.h"

#define SOURCE_NAME_MAX 259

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
    for (int i = 0; srcptr[i] && i < SOURCE_NAME_MAX; i++) {
        char c = srcptr[i];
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
    snprintf(desptr, (size_t)deslen, "%s%s%s%s", folder ? folder : "", dirptr ? dirptr : "", changed,
             extptr ? extptr : "");
}

int load_module_by_name(const char *name, char **image, int *length)
{
    if (!name || !load_script_image)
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
