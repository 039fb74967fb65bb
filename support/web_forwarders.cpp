// The web forwarders: QV_htmlLoad and QV_htmlFree (page object), QV_jsRun
// and QV_jsRunf (script object), QV_ImageCreate, QV_ImageLoad and
// QV_ImageFree (drawing object). Every virtual is stdcall with the object
// first. Without a web module they return 0 or NULL.
#include <windows.h>
#include <stdarg.h>
#include <stdlib.h>
#include <wchar.h>
#include "qvapi.h"
#include "support/web_forwarders.h"

// Virtual slots of the member objects.
enum {
    HTML_SLOT_htmlLoad = 0,
    HTML_SLOT_htmlFree = 1,
    DRAW_SLOT_ImageCreate = 0,
    DRAW_SLOT_ImageFree = 1,
    DRAW_SLOT_ImageLoad = 2,
    JIT_SLOT_jsRun = 0
};

typedef void *(__stdcall *html_load_fn)(void *self, const char *htmfile, const char *pPost, void *hwnd,
                                         void *hookPage, void *pHookData, void *pCppObject, int aState,
                                         int htmltype, int aDebug, void *pPara);
typedef int(__stdcall *html_free_fn)(void *self, void *phtml);
typedef int(__stdcall *image_create_fn)(void *self, void *pimg, int width, int height, int colorbit);
typedef int(__stdcall *image_free_fn)(void *self, void *pimg);
typedef int(__stdcall *image_load_fn)(void *self, void *pimg, const void *srcptr, int srclen);
typedef long long(__stdcall *js_run_fn)(void *self, void *phtml, const wchar_t *srcbuf, int glen,
                                         wchar_t **pWide, double *pDouble, void *pValue, int runKind);

static web_object_provider provider = QV_web;
// The web object last obtained; the release forwarders use it without
// loading the module (their page or image came from it).
static qvwebCLASS *known_web;

void set_web_object_provider(web_object_provider p)
{
    provider = p ? p : QV_web;
    known_web = NULL;
}

static qvwebCLASS *load_web(void)
{
    qvwebCLASS *web = provider();
    if (web)
        known_web = web;
    return web;
}

// Virtual slot of a member object, or NULL when the object or its table is
// missing.
static void *member_slot(void *member, int slot)
{
    if (!member)
        return NULL;
    void **vtable = *(void ***)member;
    return vtable ? vtable[slot] : NULL;
}

extern "C" void *QV_htmlLoad(const char *htmfile, const char *pPost, void *hwnd, void *hookPage, void *pHookData,
                             void *pCppObject, int aState, int htmltype, int aDebug, void *pPara)
{
    qvwebCLASS *web = load_web();
    if (!web)
        return NULL;
    html_load_fn load = (html_load_fn)member_slot(web->html, HTML_SLOT_htmlLoad);
    if (!load)
        return NULL;
    return load(web->html, htmfile, pPost, hwnd, hookPage, pHookData, pCppObject, aState, htmltype, aDebug, pPara);
}

extern "C" int QV_htmlFree(void *phtml)
{
    qvwebCLASS *web = known_web;
    if (!web)
        return 0;
    html_free_fn release = (html_free_fn)member_slot(web->html, HTML_SLOT_htmlFree);
    return release ? release(web->html, phtml) : 0;
}

extern "C" long long QV_jsRun(void *phtml, const wchar_t *srcbuf, int glen, wchar_t **pWide, double *pDouble)
{
    qvwebCLASS *web = load_web();
    if (!web)
        return 0;
    js_run_fn run = (js_run_fn)member_slot(web->jit, JIT_SLOT_jsRun);
    if (!run)
        return 0;
    return run(web->jit, phtml, srcbuf, glen, pWide, pDouble, NULL, JS_IS_runjs);
}

extern "C" long long QV_jsRunf(void *phtml, const wchar_t *format, ...)
{
    if (!format)
        return 0;
    wchar_t *text = (wchar_t *)malloc(JSRUNF_BUFFER_UNITS * sizeof(wchar_t));
    if (!text)
        return 0;
    va_list args;
    va_start(args, format);
    // A longer text is cut to the buffer.
    int len = _vsnwprintf(text, JSRUNF_BUFFER_UNITS - 1, format, args);
    va_end(args);
    text[JSRUNF_BUFFER_UNITS - 1] = 0;
    if (len < 0)
        len = (int)wcslen(text);
    long long result = QV_jsRun(phtml, text, len, NULL, NULL);
    free(text);
    return result;
}

extern "C" int QV_ImageCreate(void *pimg, int width, int height, int colorbit)
{
    qvwebCLASS *web = load_web();
    if (!web)
        return 0;
    image_create_fn create = (image_create_fn)member_slot(web->draw, DRAW_SLOT_ImageCreate);
    return create ? create(web->draw, pimg, width, height, colorbit) : 0;
}

extern "C" int QV_ImageLoad(void *pimg, const void *srcptr, int srclen)
{
    qvwebCLASS *web = load_web();
    if (!web)
        return 0;
    image_load_fn loadImage = (image_load_fn)member_slot(web->draw, DRAW_SLOT_ImageLoad);
    return loadImage ? loadImage(web->draw, pimg, srcptr, srclen) : 0;
}

extern "C" int QV_ImageFree(void *pimg)
{
    qvwebCLASS *web = known_web;
    if (!web)
        return 0;
    image_free_fn release = (image_free_fn)member_slot(web->draw, DRAW_SLOT_ImageFree);
    return release ? release(web->draw, pimg) : 0;
}
