// The two run-time modules that the library keeps loaded for the whole
// process: the web module (qvweb.cpp, object qvwebCLASS) and the inline
// assembler (qvasm.cpp, object qvasmCLASS). Both are loaded on first use and
// released at shut-down.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "runtime/asm_module.h"
#include "runtime/message_box.h"
#include "runtime/module_interfaces.h"
#include "runtime/native_binding.h"
#include "runtime/web_module.h"

#define MODULE_ERROR_CAPTION "File has errors. See y.err"

// The headers the modules include ("qvname.h" and the others) are shipped
// in the install folder's src\; when "qvname.h" cannot be found the header
// generator qvdat.cpp is run first. Its failure boxes reach QV_web again,
// which then neither runs it a second time nor loads the web module.
static bool dat_running;

static void make_module_headers(void)
{
    char path[MAX_PATH];
    if (dat_running || QV_getFile(path, sizeof path, "qvname.h"))
        return;
    dat_running = true;
    QV_cppRun("qvdat.cpp", 0, 0, NULL);
    dat_running = false;
}

// The report file's path and text (NULL when there is none).
static char *read_error_file(char *path, int size, int *len)
{
    snprintf(path, (size_t)size, "%sy.err", QV_path());
    char *text = NULL;
    *len = QV_readfile(path, &text);
    if (*len <= 0 || !text) {
        free(text);
        *len = 0;
        return NULL;
    }
    return text;
}

// A module compiled while "y.err" held another report (the web module is
// loaded for the failure box of a build) puts its own report behind that
// one instead of replacing it.
static void keep_earlier_report(char *before, int beforeLen)
{
    if (!before)
        return;
    char path[MAX_PATH];
    int len = 0;
    char *now = read_error_file(path, sizeof path, &len);
    if (now && (len != beforeLen || memcmp(now, before, (size_t)len) != 0)) {
        char *both = (char *)malloc((size_t)beforeLen + (size_t)len + 2);
        if (both) {
            memcpy(both, before, (size_t)beforeLen);
            memcpy(both + beforeLen, "\r\n", 2);
            memcpy(both + beforeLen + 2, now, (size_t)len);
            QV_writefile(path, both, beforeLen + 2 + len);
            free(both);
        }
    } else if (!now) {
        QV_writefile(path, before, beforeLen);
    }
    free(now);
    free(before);
}

void report_module_failure(const char *name, bool loaded)
{
    char path[MAX_PATH];
    const char *why;
    if (!QV_getFile(path, sizeof path, name))
        why = "the module's source cannot be found";
    else if (loaded)
        why = "the module stored no interface object";
    else
        return;     // the failed compile wrote its diagnostics there
    // Appended: the report of the compile that needed the module stays.
    char err[MAX_PATH];
    snprintf(err, sizeof err, "%sy.err", QV_path());
    char *old = NULL;
    int oldLen = QV_readfile(err, &old);
    if (oldLen < 0 || !old)
        oldLen = 0;
    size_t size = (size_t)oldLen + MAX_PATH + 80;
    char *text = (char *)malloc(size);
    if (text) {
        if (oldLen)
            memcpy(text, old, (size_t)oldLen);
        int n = snprintf(text + oldLen, size - (size_t)oldLen, "%s : error : %s\r\n", name, why);
        QV_writefile(err, text, oldLen + n);
        free(text);
    }
    free(old);
}

static qvwebCLASS *web_object;
static void *web_handle;
static bool web_tried;
static bool web_loading;

qvasmCLASS *qvasm_object;
static void *asm_handle;
static bool asm_tried;

extern "C" qvwebCLASS *QV_web(void)
{
    if (web_object)
        return web_object;
    // A failed load is not retried, and a load that reaches QV_web again
    // (a failure box of the loader) finds no object instead of recursing.
    if (web_tried || web_loading)
        return NULL;
    web_loading = true;
    char path[MAX_PATH];
    int beforeLen = 0;
    char *before = read_error_file(path, sizeof path, &beforeLen);
    make_module_headers();
    QV_getFile(path, sizeof path, "qvweb.cpp");
    void *object = NULL;
    void *handle = QV_cppLoad(path, 0, &object, 0);
    keep_earlier_report(before, beforeLen);
    web_loading = false;
    web_tried = true;
    if (!object) {
        QV_cppFree(handle);
        report_module_failure("qvweb.cpp", handle != NULL);
        return NULL;
    }
    web_handle = handle;
    web_object = (qvwebCLASS *)object;
    return web_object;
}

void web_module_release(void)
{
    void *handle = web_handle;
    web_object = NULL;
    web_handle = NULL;
    if (handle)
        QV_cppFree(handle);
}

typedef int(__stdcall *read_webfile_fn)(qvwebCLASS *web, const char *name, char **pbuf);
typedef void(__stdcall *free_memweb_fn)(qvwebCLASS *web, char *buf);

int qvweb_read_file(qvwebCLASS *web, const char *name, char **pbuf)
{
    if (!web) {
        if (pbuf)
            *pbuf = NULL;
        return 0;
    }
    read_webfile_fn read = (read_webfile_fn)web->vtable[QVWEB_SLOT_read_Webfile];
    return read(web, name, pbuf);
}

void qvweb_free_mem(qvwebCLASS *web, char *buf)
{
    if (!web)
        return;
    free_memweb_fn release = (free_memweb_fn)web->vtable[QVWEB_SLOT_free_memWeb];
    release(web, buf);
}

int qvweb_message_box(qvwebCLASS *web, const char *text, const char *caption, unsigned type)
{
    if (!text)
        text = "";
    if (!web)
        return qv_message_box(GetActiveWindow(), text, caption, type);
    qvweb_message_box_fn box = (qvweb_message_box_fn)web->vtable[QVWEB_SLOT_MessageBoxA];
    return box(web, NULL, text, caption, type, (int)strlen(text));
}

int qvweb_cpp_run(qvwebCLASS *web, const char *name, int len, int argc, char **argv)
{
    if (!web)
        return -1;
    qvweb_cpp_run_fn run = (qvweb_cpp_run_fn)web->vtable[QVWEB_SLOT_cpp_run];
    return run(web, name, len, argc, argv);
}

void load_asm_module(void)
{
    if (asm_tried)
        return;
    asm_tried = true;
    make_module_headers();
    void *object = NULL;
    void *handle = QV_cppLoad("qvasm.cpp", 0, &object, 0);
    if (!object) {
        QV_cppFree(handle);
        report_module_failure("qvasm.cpp", handle != NULL);
        if (QV_exe_exit_prompt(-1) == 0)
            qv_message_box(GetActiveWindow(), "qvasm.cpp", MODULE_ERROR_CAPTION, MB_OK | MB_ICONERROR);
        return;
    }
    asm_handle = handle;
    qvasm_object = (qvasmCLASS *)object;
}

void asm_module_release(void)
{
    void *handle = asm_handle;
    qvasm_object = NULL;
    asm_handle = NULL;
    if (handle)
        QV_cppFree(handle);
}
