// The launcher stub: reads its own file (the stub itself, QVW_EXE_LEN bytes,
// then a compiled image), finds "qvapi.dll" and hands the whole file to the
// library's export QV_RunFunction, which checks, loads and runs the image.
// Nothing of the library is imported: it is bound with LoadLibraryA and
// GetProcAddress.
//
// The library is looked for in the program's and the install folders only
// (launcher/library_search.h).
#include "launcher/run_appended_image.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "launcher/library_search.h"
#include "launcher/stub_box.h"
#include "runtime/image_format.h"

#define QV_DLL_NAME          "qvapi.dll"
#define QV_RUN_EXPORT        "QV_RunFunction"

#define TEXT_NO_DLL          "Cannot Find DLL File \"%s\""
#define TEXT_NO_FUNCTION     "Cannot Find Function: \"%s\" in DLL file: \"%s\" "
#define TEXT_INVALID         "This is a Invalidate EXE file."
#define TEXT_VERSION         "This is a Version Error EXE file."

// The library's export, in the C calling convention.
typedef int (*run_function_fn)(char *buf, int size, ptrdiff_t argc, char **argv, char **envp, void *hInstance,
                               void *hPrevInstance, char *lpCmdLine, int nCmdShow, void *pdat);

void run_appended_image(int argc, char **argv, char **envp, HINSTANCE hInstance, HINSTANCE hPrevInstance,
                        char *lpCmdLine, int nCmdShow)
{
    // A file the stub cannot read, or one too short to hold the header and
    // the first source-list record, holds no image to run.
    char own[MAX_PATH];
    if (!stub_own_path(own)) {
        stub_show_box(TEXT_INVALID);
        return;
    }
    int size = 0;
    char *buf = stub_read_file(own, &size);
    const char *first = buf ? image_folder_record(buf, size, QVW_EXE_LEN) : NULL;
    if (!first) {
        free(buf);
        stub_show_box(TEXT_INVALID);
        return;
    }

    char text[MAX_PATH * 2];
    HMODULE lib = find_qv_library(own, first);
    if (!lib) {
        free(buf);
        snprintf(text, sizeof text, TEXT_NO_DLL, QV_DLL_NAME);
        stub_show_box(text);
        return;
    }
    run_function_fn run = (run_function_fn)(void *)GetProcAddress(lib, QV_RUN_EXPORT);
    if (!run) {
        free(buf);
        snprintf(text, sizeof text, TEXT_NO_FUNCTION, QV_RUN_EXPORT, QV_DLL_NAME);
        stub_show_box(text);
        FreeLibrary(lib);
        return;
    }
    int result = run(buf, size, argc, argv, envp, hInstance, hPrevInstance, lpCmdLine, nCmdShow, NULL);
    free(buf);
    if (result == QV_RUN_ERR)
        stub_show_box(TEXT_INVALID);
    else if (result == QV_RUN_VERERR)
        stub_show_box(TEXT_VERSION);
    FreeLibrary(lib);
}
