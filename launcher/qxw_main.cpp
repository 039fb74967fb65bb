// The self-contained run time qxw.exe: a GUI program of exactly QXW_EXE_LEN
// bytes that runs the compiled image appended to it without "qvapi.dll". It
// reads its own file, sets the program folder (where "y.mem" goes, and what
// its export QV_path returns), runs the image through its own runner and
// tables, frees the DLLs bound during the run and at the end calls QV_test
// of "qvapi.dll" when the program's or the install folder holds it.
//
// A file that cannot be read, or that holds no header where the runner
// looks, gives the box "This is a Invalidate EXE file." instead of a run.
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include "launcher/library_search.h"
#include "launcher/self_stub.h"
#include "launcher/stub_box.h"
#include "runtime/image_format.h"
#include "runtime/lifecycle.h"
#include "runtime/native_binding.h"

#define TEXT_INVALID "This is a Invalidate EXE file."
#define QV_TEST_EXPORT "QV_test"

static char own_path[MAX_PATH];
static char program_folder[MAX_PATH];
// The install folder the image's folder record names ("" for none).
static char folder_record[MAX_PATH];

extern "C" const char *QV_path(void)
{
    return program_folder;
}

HINSTANCE runtime_module(void)
{
    return GetModuleHandleA(NULL);
}

HMODULE qxw_find_library(void)
{
    return own_path[0] ? find_qv_library(own_path, folder_record) : NULL;
}

void init_inner_func_table(void)
{
    native_table_fill_presets();
}

// The folder record of the image in buf, when it names a folder that fits.
static void keep_folder_record(const char *buf, int size)
{
    int off = size >= 2 && buf[0] == 'Q' && buf[1] == 'V' ? 0 : QXW_EXE_LEN;
    const char *first = image_folder_record(buf, size, off);
    size_t n = first ? strlen(first) : 0;
    if (n > 0 && n < sizeof folder_record && first[n - 1] == '\\')
        memcpy(folder_record, first, n + 1);
}

void stub_main(int argc, char **argv, char **envp, HINSTANCE hInstance, HINSTANCE hPrevInstance, char *lpCmdLine,
               int nCmdShow)
{
    if (!stub_own_path(own_path)) {
        own_path[0] = 0;
        stub_show_box(TEXT_INVALID);
        return;
    }
    char drive[_MAX_DRIVE], dir[_MAX_DIR];
    _splitpath(own_path, drive, dir, NULL, NULL);
    if (strlen(drive) + strlen(dir) < sizeof program_folder) {
        strcpy(program_folder, drive);
        strcat(program_folder, dir);
    }
    int size = 0;
    char *buf = stub_read_file(own_path, &size);
    if (buf)
        keep_folder_record(buf, size);
    int result = buf ? QV_RunFunction(buf, size, argc, argv, envp, hInstance, hPrevInstance, lpCmdLine, nCmdShow,
                                      NULL)
                     : QV_RUN_ERR;
    free(buf);
    if (result == QV_RUN_ERR)
        stub_show_box(TEXT_INVALID);
    // The library's reference is taken before the run's DLLs are freed, so
    // that what the run left in it (a test build's tracked blocks) is still
    // there for its report.
    HMODULE lib = qxw_find_library();
    free_all_libraries();
    if (lib) {
        void (*test)(void) = (void (*)(void))(void *)GetProcAddress(lib, QV_TEST_EXPORT);
        if (test)
            test();
        FreeLibrary(lib);
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    init_inner_func_table();
    stub_main(0, NULL, NULL, hInstance, hPrevInstance, lpCmdLine, nCmdShow);
    return 1;
}
