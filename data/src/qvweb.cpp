/* qvweb.cpp - the web module as far as the library's entry points need it.
 *
 * Loaded kept by QV_web: main receives the address of the object word in
 * argc and stores the web object there. Its table holds 127 stdcall slots,
 * each taking the object first: slot 0 runs the VM code of QVVM images
 * (qvvmrun.h), the message box (slot 2) reaches the Windows MessageBoxA,
 * the any-key prompt (slot 1) waits only when there is a console to read,
 * and everything else answers that it does not handle the request: the
 * script runner (slot 126) gives -1, the web file reader gives no buffer,
 * pages are not made. Words 1, 4 and 7 of the object are the page, drawing
 * and script objects; the drawing object is qvpicture.h's, the same as the
 * image module's.
 */
#include "qvpicture.h"

int _getch(void);

#include "qvvmrun.h"

#define WEB_SLOTS           127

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
    void *in = GetStdHandle(STD_INPUT_HANDLE);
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

static int stdcall read_webfile(void *self, const char *url, char **pbuf)
{
    if (pbuf)
        *pbuf = 0;
    return 0;
}

static void stdcall free_mem_web(void *self, char *buf)
{
}

static int stdcall cpp_run(void *self, const char *name, int len, int argc, char **argv)
{
    return -1;
}

static void *stdcall html_load(void *self, const char *file, const char *post, void *hwnd, void *hookPage,
                               void *hookData, void *object, int state, int pageType, int debug, void *para)
{
    return 0;
}

static int stdcall html_free(void *self, void *page)
{
    return 0;
}

static long long stdcall js_run(void *self, void *phtml, const wchar_t *srcbuf, int glen, wchar_t **pWide,
                                double *pDouble, void *pValue, int runKind)
{
    return -1;
}

int main(int argc, char **argv)
{
    int i;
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
