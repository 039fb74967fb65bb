// The compile, load and run entry points of hosts, compiled programs and the
// library itself. One core, run_or_load_program, serves QV_cppRun (run and
// finish; failures shown in a box) and QV_cppLoad (keep loaded, return the
// handle): a file name goes through the module cache, a buffer is tried as
// an image first and compiled as a bare image only when it is not one.
// QV_cppCompile builds an image (or hands the source to the listing module).
// Diagnostics of failed builds go to the install folder's "y.err".
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/interfaces.h"
#include "runtime/exe_maker.h"
#include "runtime/native_binding.h"
#include "runtime/web_module.h"

#define NOT_FOUND_CAPTION "File Not Found!"
#define ERRORS_CAPTION "%s --- Has Errors. Please See File:"
#define ERROR_FILE "y.err"
#define CAPTION_SIZE 520
#define LISTING_MODULE "qvvm.cpp"
#define LISTING_BASE 100
#define LENGTH_MASK 0x3FFFFFFF
#define TEST_BIT 0x80000000u
#define BARE_BIT 0x40000000u

void write_error_file(char **pText, int *pLen)
{
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s%s", QV_path(), ERROR_FILE);
    QV_writefile(path, *pText ? *pText : "", *pText ? *pLen : 0);
    free(*pText);
    *pText = NULL;
    *pLen = 0;
}

// The compiler rewrites its source in place (blanks and comments go), so it
// never gets the caller's bytes: even a writable buffer is copied, or a host
// that runs its buffer twice would compile the remains of the first run.
char *writable_source_copy(const char *buf, int len)
{
    if (len == 0)
        return (char *)buf;
    // The copy ends in a zero byte, as the compiler's other sources do.
    char *copy = (char *)malloc((size_t)len + 1);
    if (copy) {
        memcpy(copy, buf, (size_t)len);
        copy[len] = 0;
    }
    return copy;
}

// Runs (load false) or loads an image; a run finishes at once and quietly.
static int run_image(char *image, int len, bool load, ptrdiff_t a, char *b, QV_STATE_DATA *st)
{
    return QV_RunFunction(image, len, a, (char **)b, NULL, NULL, (void *)a, b, 1,
                          load ? st : (QV_STATE_DATA *)-1);
}

// The modules this thread is running or loading by name, innermost last: a
// module that loads itself (directly or through others) would recurse
// without bound, so the inner request is refused and reported.
#define NAME_CHAIN_MAX 16
static thread_local char name_chain[NAME_CHAIN_MAX][MAX_PATH];
static thread_local int name_chain_cnt;

static bool enter_name_chain(const char *name)
{
    char path[MAX_PATH];
    QV_getFile(path, sizeof path, name);
    for (int i = 0; i < name_chain_cnt; i++) {
        if (_stricmp(name_chain[i], path) == 0) {
            char *text = (char *)malloc(MAX_PATH + 80);
            if (text) {
                int len = snprintf(text, MAX_PATH + 80, "%s : error : the module loads itself; it is not run again\r\n",
                                   path);
                write_error_file(&text, &len);
            }
            return false;
        }
    }
    if (name_chain_cnt < NAME_CHAIN_MAX)
        snprintf(name_chain[name_chain_cnt], MAX_PATH, "%s", path);
    name_chain_cnt++;
    return true;
}

// A QV_RUN_* code; for a load, *handle gets the kept program.
static int run_or_load_program(bool load, const char *srcbuf, int srclen, ptrdiff_t a, char *b, void **handle)
{
    QV_STATE_DATA st;
    memset(&st, 0, sizeof st);
    int code;
    if (srclen <= 0) {
        char *image = NULL;
        int len = 0;
        if (srcbuf && !enter_name_chain(srcbuf)) {
            code = QV_RUN_ERR;
        } else {
            code = srcbuf ? load_module_by_name(srcbuf, &image, &len) : QV_RUN_NOTFOUND;
            if (code == QV_RUN_EXE)
                code = run_image(image, len, load, a, b, &st);
            if (srcbuf)
                name_chain_cnt--;
        }
        free(image);
    } else {
        char *copy = writable_source_copy(srcbuf, srclen);
        code = copy ? run_image(copy, srclen, load, a, b, &st) : QV_RUN_ERR;
        // An image that would not run (another version, a damaged body) is
        // not compiled as source.
        if (copy && code == QV_RUN_ERR && QV_check_exehead(copy, srclen, NULL) < 0) {
            BUILD_DATA bd;
            memset(&bd, 0, sizeof bd);
            bd.srcptr = copy;
            bd.srclen = srclen;
            bd.cppfile = "";
            bd.exp_flag = 1;
            build_image(&bd);
            if (bd.exebuf)
                code = run_image(bd.exebuf, bd.exelen, load, a, b, &st);
            free(bd.exebuf);
            if (bd.qv_Errptr)
                write_error_file(&bd.qv_Errptr, &bd.qv_Errlen);
        }
        if (copy != srcbuf)
            free(copy);
    }
    QV_exe_exit_prompt(0);
    if (handle)
        *handle = code == QV_RUN_EXE ? st.runTest.memCodeptr : NULL;
    return code;
}

// Script and executable names go to the web module: the text from the first
// '.' is ".js", or begins with ".exe".
static bool is_script_name(const char *name)
{
    const char *dot = strchr(name, '.');
    return dot && (_stricmp(dot, ".js") == 0 || _strnicmp(dot, ".exe", 4) == 0);
}

extern "C" QV_API int QV_cppRun(const char *srcbuf, int srclen, int argc, char **argv)
{
    if (srclen <= 0 && srcbuf && is_script_name(srcbuf)) {
        int r = qvweb_cpp_run(QV_web(), srcbuf, srclen, argc, argv);
        if (r >= 0) {
            QV_exe_exit_prompt(0);
            return r;
        }
    }
    int result = run_or_load_program(false, srcbuf, srclen, argc, (char *)argv, NULL);
    if (result == QV_RUN_NOTFOUND || result == QV_RUN_COMPILEERR || result == QV_RUN_ERR) {
        // A buffer is named by its first bytes, never read past its length.
        int shown = srcbuf ? (srclen > 0 ? srclen : (int)strlen(srcbuf)) : 0;
        char name[CAPTION_SIZE];
        snprintf(name, sizeof name, "%.*s", shown, srcbuf ? srcbuf : "");
        qvwebCLASS *web = QV_web();
        if (result == QV_RUN_NOTFOUND) {
            qvweb_message_box(web, name, NOT_FOUND_CAPTION, MB_OK | MB_ICONERROR);
        } else {
            char caption[CAPTION_SIZE];
            snprintf(caption, sizeof caption, ERRORS_CAPTION, name);
            qvweb_message_box(web, ERROR_FILE, caption, MB_OK | MB_ICONERROR);
        }
        QV_exe_exit_prompt(0);
    }
    return result;
}

extern "C" QV_API void *QV_cppLoad(const char *srcbuf, int srclen, void *pObj, int isScript)
{
    void *handle = NULL;
    run_or_load_program(true, srcbuf, srclen, (ptrdiff_t)pObj, (char *)(intptr_t)isScript, &handle);
    if (!handle && pObj)
        *(void **)pObj = NULL;
    return handle;
}

extern "C" QV_API int QV_cppCompile(char **pExebuf, const char *srcbuf, int srclen, const char *cppfile)
{
    static char empty[1];
    unsigned flags = (unsigned)srclen;
    int len = (int)(flags & LENGTH_MASK);
    char *copy = NULL, *fileText = NULL;
    char *src = empty;
    const char *name = cppfile ? cppfile : "";
    bool hasText = false;
    if (len > 0 && srcbuf) {
        copy = writable_source_copy(srcbuf, len);
        if (copy) {
            src = copy;
            hasText = true;
        } else {
            len = 0;
        }
    } else if (srcbuf) {
        int n = QV_readfile(srcbuf, &fileText);
        if (n > 0 && fileText) {
            // The text ends in a zero byte, as the other callers' buffers do.
            char *text = (char *)realloc(fileText, (size_t)n + 1);
            if (text) {
                fileText = text;
                fileText[n] = 0;
                src = fileText;
                hasText = true;
            }
        }
        len = hasText ? n : 0;
        name = srcbuf;
    } else {
        len = 0;
    }
    int result = 0;
    if ((uintptr_t)pExebuf <= 3) {
        if (hasText) {
            BUILD_DATA bd;
            memset(&bd, 0, sizeof bd);
            bd.srcptr = src;
            bd.srclen = len;
            bd.cppfile = name;
            bd.exp_flag = (unsigned char)(LISTING_BASE + (uintptr_t)pExebuf);
            bd.test_flag = (flags & TEST_BIT) ? 1 : 0;
            QV_cppRun(LISTING_MODULE, 0, 0, (char **)&bd);
        } else {
            const char *banner = QV_author();
            compile_msg_printf(NULL, "%s\n\n", banner ? banner : "");
        }
    } else {
        BUILD_DATA bd;
        memset(&bd, 0, sizeof bd);
        bd.srcptr = src;
        bd.srclen = len;
        bd.cppfile = name;
        bd.exp_flag = (flags & BARE_BIT) ? 1 : 0;
        bd.test_flag = (flags & TEST_BIT) ? 1 : 0;
        int errors = build_image(&bd);
        if (errors != 0 || !bd.exebuf) {
            free(bd.exebuf);
            *pExebuf = bd.qv_Errptr;
        } else {
            write_error_file(&bd.qv_Errptr, &bd.qv_Errlen);
            *pExebuf = bd.exelen > 0 ? bd.exebuf : NULL;
            result = bd.exelen;
        }
    }
    if (copy && copy != srcbuf)
        free(copy);
    free(fileText);
    return result;
}
