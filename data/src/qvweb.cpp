/* qvweb.cpp - the web module as far as the library's entry points need it.
 *
 * Loaded kept by QV_web: main receives the address of the object word in
 * argc and stores the web object there. Its table holds 127 stdcall slots,
 * each taking the object first: slot 0 runs the VM code of QVVM images
 * (qvvmrun.h), the message box (slot 2) reaches the Windows MessageBoxA,
 * the any-key prompt (slot 1) waits only when there is a console to read,
 * slots 122 and 123 read web names (qvwebget.h), slot 126 runs ".js"
 * scripts and script executables. Words 1, 4 and 7 of the object are the
 * page, drawing and script objects: the page object runs script pages
 * (HTML_EXE) through the script engine (qvscript.h) and makes no other
 * pages; the drawing object is qvpicture.h's, the same as the image
 * module's.
 */
#include "qvpicture.h"

#include <windows.h>
#include <wininet.h>
#include <activscp.h>
#include <conio.h>

#include "qvvmrun.h"
#include "qvwebget.h"
#include "qvscript.h"

#define WEB_SLOTS           127
#define STUB_LEN            101888
#define HEAD_LEN            120
#define HEAD_TESTFLAG       98

typedef struct web_object {
    void **vtable;
    void *html;
    void *member2;
    void *member3;
    void *draw;
    void *member5;
    void *member6;
    void *jit;
} web_object;

typedef struct member_object {
    void **vtable;
} member_object;

static void *web_slots[WEB_SLOTS];
static void *html_slots[2];
static void *jit_slots[1];
static member_object html_object;
static member_object jit_object;
static web_object web;

/* Every slot without a task of its own. */
static int stdcall no_task(void *self)
{
    return 0;
}

static int stdcall run_vm_function(void *self, int vmPos, unsigned char *stackTop, QV_STATE_DATA *state)
{
    return vm_run_function(vmPos, stackTop, state);
}

static void stdcall generate_anykey_code(void *self)
{
    DWORD mode;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (!in || in == (void *)-1 || !GetConsoleMode(in, &mode))
        return;
    fputs("Press any key to continue", QV_stdout());
    fflush(QV_stdout());
    _getch();
}

static int stdcall message_box(void *self, void *page, const char *text, const char *caption, unsigned int type,
                               int textLen)
{
    return MessageBoxA(GetActiveWindow(), text, caption, type);
}

/* Writes a script executable beside a ".js" file (console stub, the
 * script embedded with its terminating zero); false with a line in "j.err"
 * when it cannot be written. */
static int build_script_exe(const char *file, const char *text, int len)
{
    char exe[MAX_PATH];
    int n = (int)strlen(file);
    const char *dot = strrchr(file, '.');
    if (dot && strpbrk(dot, "\\/"))
        dot = 0;
    int stem = dot ? (int)(dot - file) : n;
    int written = -1;
    if (stem + 5 <= MAX_PATH) {
        memcpy(exe, file, stem);
        strcpy(exe + stem, ".exe");
        char *icons[3] = {0, 0, 0};
        written = QV_set_jsexe(icons, 1, 0, 0, (char *)text, len + 1, 0, 0, (char *)file, exe);
    }
    if (written > 3)
        return 1;
    char out[400];
    _snprintf(out, sizeof out - 1, "%s: error %d: the script executable cannot be written", file, written);
    out[sizeof out - 1] = 0;
    js_error_line(out);
    return 0;
}

/* htmlLoad: only script pages (HTML_EXE) are made. The script is the
 * embedded text (object) or the start file, which may be a web name; it
 * runs to its end before the page is returned, and "j.err" holds this
 * run's errors. States JS_build_one and JS_build_all (the command-line
 * driver) first write the script executable; JS_build_one does not run the
 * script. Other page types give NULL: there is no page engine. */
static void *stdcall html_load(void *self, const char *file, const char *post, void *hwnd, void *hookPage,
                               void *hookData, void *object, int state, int pageType, int debug, void *para)
{
    if (pageType != HTML_EXE || (!file && !object))
        return 0;
    js_clear_errors();
    const char *name = file ? file : "script";
    char *buf = 0;
    const char *text = (const char *)object;
    int len = text ? (int)strlen(text) : 0;
    int readable = 1;
    if (!text) {
        len = QV_readfile(file, &buf);
        readable = len >= 0;
        text = buf ? buf : "";
        if (len < 0)
            len = 0;
    }
    js_page *page = 0;
    if (!readable) {
        char out[400];
        _snprintf(out, sizeof out - 1, "%s: cannot open the script", name);
        out[sizeof out - 1] = 0;
        js_error_line(out);
        page = js_page_open(name, 0);
        if (page)
            page->errors++;
    } else if (state == JS_build_one || state == JS_build_all) {
        int built = build_script_exe(name, text, len);
        if (built && state == JS_build_all)
            page = js_page_open(name, 1);
        else if ((page = js_page_open(name, 0)) != 0)
            page->errors += built ? 0 : 1;
        if (page && built && state == JS_build_all)
            js_page_run_bytes(page, text, len);
    } else {
        page = js_page_open(name, 1);
        if (page)
            js_page_run_bytes(page, text, len);
    }
    free(buf);
    return page;
}

/* htmlFree: the page's error count; the page and its engine are gone. */
static int stdcall html_free(void *self, void *page)
{
    return page ? js_page_close((js_page *)page) : 0;
}

/* The extension of a name (from its last '.' after the last separator). */
static const char *name_extension(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot && !strpbrk(dot, "\\/") ? dot : "";
}

/* A file that is a launcher stub followed by a script image. */
static int is_script_exe(const char *buf, int len)
{
    if (len < STUB_LEN + HEAD_LEN || buf[0] != 'M' || buf[1] != 'Z')
        return 0;
    const char *head = buf + STUB_LEN;
    return head[0] == 'Q' && head[1] == 'V' && (head[HEAD_TESTFLAG] == 2 || head[HEAD_TESTFLAG] == 3);
}

/* cpp_run: a ".js" file runs as a script page (0; QV_RUN_NOTFOUND when it
 * cannot be read, QV_RUN_COMPILEERR when the script had errors); an ".exe"
 * file holding a script image runs as the launcher would run it (the
 * library's result). Everything else is not handled: -1. */
static int stdcall cpp_run(void *self, const char *name, int len, int argc, char **argv)
{
    if (!name || len > 0)
        return -1;
    const char *ext = name_extension(name);
    if (_stricmp(ext, ".js") == 0) {
        if (QV_readfile(name, 0) < 0)
            return QV_RUN_NOTFOUND;
        void *page = html_load(self, name, 0, 0, 0, 0, 0, 0, HTML_EXE, 0, 0);
        if (!page)
            return QV_RUN_ERR;
        return html_free(self, page) ? QV_RUN_COMPILEERR : QV_RUN_EXE;
    }
    if (_stricmp(ext, ".exe") != 0)
        return -1;
    char *buf = 0;
    int size = QV_readfile(name, &buf);
    int result = -1;
    if (buf && is_script_exe(buf, size))
        result = QV_RunFunction(buf, size, argc, argv, 0, 0, 0, 0, 1, 0);
    free(buf);
    return result;
}

int main(int argc, char **argv)
{
    int i;
    InitializeCriticalSection(&js_lock);
    for (i = 0; i < WEB_SLOTS; i++)
        web_slots[i] = (void *)no_task;
    web_slots[0] = (void *)run_vm_function;
    web_slots[1] = (void *)generate_anykey_code;
    web_slots[2] = (void *)message_box;
    web_slots[122] = (void *)read_webfile;
    web_slots[123] = (void *)free_mem_web;
    web_slots[126] = (void *)cpp_run;
    html_slots[0] = (void *)html_load;
    html_slots[1] = (void *)html_free;
    jit_slots[0] = (void *)js_run;
    html_object.vtable = html_slots;
    jit_object.vtable = jit_slots;
    web.vtable = web_slots;
    web.html = &html_object;
    web.draw = qv_draw_object();
    web.jit = &jit_object;
    if (argc)
        *(void **)argc = &web;
    return 0;
}
