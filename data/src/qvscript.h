/* qvscript.h - the script engine of the web module: JScript of the system
 * through IActiveScript and IActiveScriptParse.
 *
 * A script page owns one engine, created on the thread that runs it (the
 * engine serves only that thread). The engine's site (js_site) counts the
 * page's errors and writes each as a line "name(line,column): error
 * code: text" to "j.err" in the install folder. Besides what JScript offers
 * itself, a script reaches one host object, the named item "host" whose
 * members are also global: print(...) writes its arguments, separated by
 * blanks, and a line end to standard output; echo(...) the same without
 * the line end; commandLine() gives the process's command line,
 * readText(name) the text of a file and cppRun(text) runs a C/C++ block
 * of the page as a program of this process.
 */

#define JS_DISPID_PRINT     1
#define JS_DISPID_ECHO      2
#define JS_DISPID_CMDLINE   3
#define JS_DISPID_READTEXT  4
#define JS_DISPID_CPPRUN    5
#define JS_BARE_IMAGE       0x40000000
#define JS_TEXT_LIMIT       0x10000000

struct js_site;

typedef struct js_page {
    struct js_site *site;
    IActiveScript *engine;
    IActiveScriptParse *parse;
    int errors;
    int comInit;
    unsigned long thread;
    char name[260];
    struct js_page *next;
} js_page;

static js_page *js_pages;
static CRITICAL_SECTION js_lock;

/* Appends one line to the install folder's "j.err". */
static void js_error_line(const char *line)
{
    char path[300];
    _snprintf(path, sizeof path - 1, "%sj.err", QV_path());
    path[sizeof path - 1] = 0;
    FILE *fp = fopen(path, "ab");
    if (!fp)
        return;
    fputs(line, fp);
    fputs("\r\n", fp);
    fclose(fp);
}

static void js_clear_errors(void)
{
    char path[300];
    _snprintf(path, sizeof path - 1, "%sj.err", QV_path());
    path[sizeof path - 1] = 0;
    QV_writefile(path, "", 0);
}

/* Writes a UTF-16 text (n units) to standard output in the ANSI code page. */
static void js_write_text(const wchar_t *text, int n)
{
    char buf[1024];
    while (n > 0) {
        int step = n > 256 ? 256 : n;
        int len = QV_wideToCharEx(buf, sizeof buf, text, step);
        fwrite(buf, 1, len, QV_stdout());
        text += step;
        n -= step;
    }
}

/* A BSTR of count ANSI bytes; NULL when it cannot be made. */
static BSTR js_ansi_bstr(const char *text, int count)
{
    int n = count > 0 ? MultiByteToWideChar(CP_ACP, 0, text, count, 0, 0) : 0;
    BSTR out = SysAllocStringLen(0, n);
    if (out && n > 0)
        MultiByteToWideChar(CP_ACP, 0, text, count, out, n);
    return out;
}

/* commandLine(): the process's command line. readText(name): the bytes of
 * the file as text, a relative name taken from the install folder, then its
 * "src\" folder; undefined when it cannot be read. */
static HRESULT js_text_result(DISPID id, DISPPARAMS *params, VARIANT *result)
{
    BSTR text = 0;
    if (id == JS_DISPID_CMDLINE) {
        const char *line = GetCommandLineA();
        text = js_ansi_bstr(line, (int)strlen(line));
    } else if (params->cArgs >= 1) {
        VARIANT name;
        VariantInit(&name);
        char file[MAX_PATH];
        char path[MAX_PATH];
        if (VariantChangeType(&name, &params->rgvarg[params->cArgs - 1], 0, VT_BSTR) == S_OK && name.bstrVal &&
            WideCharToMultiByte(CP_ACP, 0, name.bstrVal, -1, file, sizeof file, 0, 0) > 0 &&
            QV_getFile(path, sizeof path, file)) {
            char *buf = 0;
            int len = QV_readfile(path, &buf);
            if (len >= 0 && len < JS_TEXT_LIMIT)
                text = js_ansi_bstr(buf ? buf : "", len);
            free(buf);
        }
        VariantClear(&name);
    }
    if (result) {
        VariantInit(result);
        if (text) {
            result->vt = VT_BSTR;
            result->bstrVal = text;
            return S_OK;
        }
    }
    SysFreeString(text);
    return S_OK;
}

/* The newest page of the calling thread: the one whose script is running. */
static js_page *js_running_page(void)
{
    unsigned long thread = GetCurrentThreadId();
    EnterCriticalSection(&js_lock);
    js_page *page = js_pages;
    while (page && page->thread != thread)
        page = page->next;
    LeaveCriticalSection(&js_lock);
    return page;
}

/* Appends a diagnostics text to "j.err", line by line. */
static void js_error_text(const char *text)
{
    char line[600];
    while (text && *text) {
        int n = 0;
        while (text[n] && text[n] != '\n')
            n++;
        int cut = n > 0 && text[n - 1] == '\r' ? n - 1 : n;
        if (cut > (int)sizeof line - 1)
            cut = (int)sizeof line - 1;
        memcpy(line, text, cut);
        line[cut] = 0;
        if (cut > 0)
            js_error_line(line);
        text += text[n] ? n + 1 : n;
    }
}

/* cppRun(text): the text is compiled as a C/C++ program (named as the page,
 * its lines counted from the block's first) and run kept in this process,
 * so that main's result can be read before the program is released (its
 * exit function runs then and frees the DLLs it bound). The result is
 * main's int result; a block that does not compile is one error of the
 * page, with the compiler's diagnostics in "j.err", and gives undefined, as
 * does a block that cannot run. */
static HRESULT js_cpp_run(DISPPARAMS *params, VARIANT *result)
{
    if (result)
        VariantInit(result);
    if (params->cArgs < 1)
        return S_OK;
    js_page *page = js_running_page();
    const char *name = page ? page->name : "script";
    VARIANT text;
    VariantInit(&text);
    char *source = 0;
    int len = 0;
    if (VariantChangeType(&text, &params->rgvarg[params->cArgs - 1], 0, VT_BSTR) == S_OK && text.bstrVal)
        source = QV_wideToChar(&len, text.bstrVal, (int)wcslen(text.bstrVal));
    VariantClear(&text);
    if (!source || len <= 0 || len >= JS_BARE_IMAGE) {
        char out[400];
        _snprintf(out, sizeof out - 1, "%s: cppRun: no C/C++ text to compile", name);
        out[sizeof out - 1] = 0;
        js_error_line(out);
        if (page)
            page->errors++;
        free(source);
        return S_OK;
    }
    char *image = 0;
    int size = QV_cppCompile(&image, source, len | JS_BARE_IMAGE, name);
    free(source);
    if (size <= 0) {
        char out[400];
        _snprintf(out, sizeof out - 1, "%s: cppRun: the C/C++ block has errors:", name);
        out[sizeof out - 1] = 0;
        js_error_line(out);
        js_error_text(image);
        if (page)
            page->errors++;
        free(image);
        return S_OK;
    }
    QV_STATE_DATA state;
    memset(&state, 0, sizeof state);
    int code = QV_RunFunction(image, size, 0, 0, 0, 0, 0, 0, 1, &state);
    free(image);
    if (code != QV_RUN_EXE || !state.runTest.memCodeptr) {
        char out[400];
        _snprintf(out, sizeof out - 1, "%s: cppRun: the C/C++ block cannot run (%d)", name, code);
        out[sizeof out - 1] = 0;
        js_error_line(out);
        if (page)
            page->errors++;
        return S_OK;
    }
    /* The kept block's second word is main's result; the release would take
     * it for a clean-up function. */
    int *words = (int *)state.runTest.memCodeptr;
    int ret = words[1];
    words[1] = 0;
    QV_cppFree(state.runTest.memCodeptr);
    if (result) {
        result->vt = VT_I4;
        result->lVal = ret;
    }
    return S_OK;
}

struct js_host : public IDispatch {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **p)
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *p = this;
            return S_OK;
        }
        *p = 0;
        return E_NOINTERFACE;
    }
    /* A static object: references are not counted. */
    ULONG STDMETHODCALLTYPE AddRef(void) { return 1; }
    ULONG STDMETHODCALLTYPE Release(void) { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count)
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo **info)
    {
        *info = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR *names, UINT count, LCID lcid, DISPID *ids)
    {
        HRESULT hr = S_OK;
        UINT i;
        for (i = 0; i < count; i++)
            ids[i] = DISPID_UNKNOWN;
        if (wcscmp(names[0], L"print") == 0)
            ids[0] = JS_DISPID_PRINT;
        else if (wcscmp(names[0], L"echo") == 0)
            ids[0] = JS_DISPID_ECHO;
        else if (wcscmp(names[0], L"commandLine") == 0)
            ids[0] = JS_DISPID_CMDLINE;
        else if (wcscmp(names[0], L"readText") == 0)
            ids[0] = JS_DISPID_READTEXT;
        else if (wcscmp(names[0], L"cppRun") == 0)
            ids[0] = JS_DISPID_CPPRUN;
        else
            hr = DISP_E_UNKNOWNNAME;
        return count > 1 && hr == S_OK ? DISP_E_UNKNOWNNAME : hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params,
                                     VARIANT *result, EXCEPINFO *info, UINT *argErr)
    {
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (id == JS_DISPID_CMDLINE || id == JS_DISPID_READTEXT)
            return js_text_result(id, params, result);
        if (id == JS_DISPID_CPPRUN)
            return js_cpp_run(params, result);
        if (id != JS_DISPID_PRINT && id != JS_DISPID_ECHO)
            return DISP_E_MEMBERNOTFOUND;
        int i;
        /* The arguments come last first. */
        for (i = (int)params->cArgs - 1; i >= 0; i--) {
            VARIANT text;
            VariantInit(&text);
            VARTYPE vt = params->rgvarg[i].vt;
            if (vt == VT_BOOL)
                fputs(params->rgvarg[i].boolVal ? "true" : "false", QV_stdout());
            else if (vt == VT_EMPTY)
                fputs("undefined", QV_stdout());
            else if (vt == VT_NULL)
                fputs("null", QV_stdout());
            else if (VariantChangeType(&text, &params->rgvarg[i], 0, VT_BSTR) == S_OK && text.bstrVal)
                js_write_text(text.bstrVal, (int)wcslen(text.bstrVal));
            VariantClear(&text);
            if (i > 0)
                fputc(' ', QV_stdout());
        }
        if (id == JS_DISPID_PRINT)
            fputc('\n', QV_stdout());
        fflush(QV_stdout());
        if (result)
            VariantInit(result);
        return S_OK;
    }
};

static js_host js_host_object;

struct js_site : public IActiveScriptSite {
    js_page *page;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **p)
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IActiveScriptSite)) {
            *p = this;
            return S_OK;
        }
        *p = 0;
        return E_NOINTERFACE;
    }
    /* Lives as long as its page: references are not counted. */
    ULONG STDMETHODCALLTYPE AddRef(void) { return 1; }
    ULONG STDMETHODCALLTYPE Release(void) { return 1; }
    HRESULT STDMETHODCALLTYPE GetLCID(LCID *lcid) { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown **item, ITypeInfo **info)
    {
        if (item)
            *item = 0;
        if (info)
            *info = 0;
        if (wcscmp(name, L"host") != 0)
            return TYPE_E_ELEMENTNOTFOUND;
        if ((mask & SCRIPTINFO_IUNKNOWN) && item)
            *item = &js_host_object;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR *version)
    {
        *version = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT *result, const EXCEPINFO *info) { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE state) { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError *error)
    {
        EXCEPINFO ei;
        memset(&ei, 0, sizeof ei);
        error->GetExceptionInfo(&ei);
        DWORD context = 0;
        ULONG line = 0;
        LONG column = 0;
        error->GetSourcePosition(&context, &line, &column);
        char text[512];
        text[0] = 0;
        if (ei.bstrDescription)
            QV_wideToCharEx(text, sizeof text, ei.bstrDescription, -1);
        char out[900];
        _snprintf(out, sizeof out - 1, "%s(%lu,%ld): error %08lx: %s", page->name, line + 1, column + 1,
                  (unsigned long)ei.scode, text);
        out[sizeof out - 1] = 0;
        js_error_line(out);
        page->errors++;
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEnterScript(void) { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript(void) { return S_OK; }
};

static void js_page_link(js_page *page)
{
    EnterCriticalSection(&js_lock);
    page->next = js_pages;
    js_pages = page;
    LeaveCriticalSection(&js_lock);
}

/* A page, with a connected engine when asked; an engine that cannot be
 * made counts as one error of the page (with its line in "j.err"). NULL
 * without memory. */
static js_page *js_page_open(const char *name, int withEngine)
{
    js_page *page = (js_page *)calloc(1, sizeof(js_page));
    js_site *site = page ? new js_site : 0;
    if (!site) {
        free(page);
        return 0;
    }
    site->page = page;
    page->site = site;
    page->thread = GetCurrentThreadId();
    strncpy(page->name, name && *name ? name : "script", sizeof page->name - 1);
    if (!withEngine) {
        js_page_link(page);
        return page;
    }
    HRESULT hr = CoInitializeEx(0, COINIT_APARTMENTTHREADED);
    page->comInit = hr == S_OK || hr == S_FALSE;
    CLSID clsid;
    if (CLSIDFromProgID(L"JScript", &clsid) != S_OK)
        clsid = CLSID_JScript;
    IActiveScript *engine = 0;
    hr = CoCreateInstance(clsid, 0, CLSCTX_INPROC_SERVER, IID_IActiveScript, (void **)&engine);
    IActiveScriptParse *parse = 0;
    if (hr == S_OK)
        hr = engine->QueryInterface(IID_IActiveScriptParse, (void **)&parse);
    if (hr == S_OK)
        hr = engine->SetScriptSite(site);
    if (hr == S_OK)
        hr = parse->InitNew();
    if (hr == S_OK)
        hr = engine->AddNamedItem(L"host", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS);
    if (hr == S_OK)
        hr = engine->SetScriptState(SCRIPTSTATE_CONNECTED);
    if (hr != S_OK) {
        char out[400];
        _snprintf(out, sizeof out - 1, "%s: error %08lx: the script engine JScript cannot be started", page->name,
                  (unsigned long)hr);
        out[sizeof out - 1] = 0;
        js_error_line(out);
        page->errors++;
        if (parse)
            parse->Release();
        if (engine) {
            engine->Close();
            engine->Release();
        }
        parse = 0;
        engine = 0;
    }
    page->engine = engine;
    page->parse = parse;
    js_page_link(page);
    return page;
}

/* The page when it is one of ours (and takes it off the list with unlink). */
static js_page *js_page_find(void *handle, int unlink)
{
    EnterCriticalSection(&js_lock);
    js_page **at = &js_pages;
    while (*at && *at != (js_page *)handle)
        at = &(*at)->next;
    js_page *page = *at;
    if (page && unlink)
        *at = page->next;
    LeaveCriticalSection(&js_lock);
    return page;
}

/* Closes the engine and frees the page; its error count. */
static int js_page_close(js_page *page)
{
    if (!js_page_find(page, 1))
        return 0;
    int errors = page->errors;
    if (page->parse)
        page->parse->Release();
    if (page->engine) {
        page->engine->Close();
        page->engine->Release();
    }
    if (page->comInit && page->thread == GetCurrentThreadId())
        CoUninitialize();
    delete page->site;
    free(page);
    return errors;
}

/* Runs n units of text (n < 0: up to its zero unit) in the page's engine,
 * as statements or as an expression whose value lands in *value; S_OK or
 * the engine's failure (errors reach the site). */
static HRESULT js_page_run(js_page *page, const wchar_t *text, int n, int expression, VARIANT *value)
{
    if (!page->parse || page->thread != GetCurrentThreadId())
        return E_UNEXPECTED;
    if (n < 0)
        n = (int)wcslen(text);
    if (n > JS_TEXT_LIMIT)
        return E_OUTOFMEMORY;
    wchar_t *copy = (wchar_t *)malloc(((size_t)n + 1) * sizeof(wchar_t));
    if (!copy)
        return E_OUTOFMEMORY;
    memcpy(copy, text, (size_t)n * sizeof(wchar_t));
    copy[n] = 0;
    EXCEPINFO ei;
    memset(&ei, 0, sizeof ei);
    HRESULT hr = page->parse->ParseScriptText(copy, 0, 0, 0, 0, 0, expression ? SCRIPTTEXT_ISEXPRESSION : 0,
                                              value, &ei);
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    free(copy);
    return hr;
}

/* Runs a script given in bytes of the ANSI code page. */
static void js_page_run_bytes(js_page *page, const char *bytes, int n)
{
    int units = 0;
    wchar_t *text = QV_charToWide(&units, bytes, n);
    if (!text) {
        js_error_line("script: out of memory");
        page->errors++;
        return;
    }
    js_page_run(page, text, units, 0, 0);
    free(text);
}

/* jsRun (page or NULL, text, length, out text, out number, value record,
 * run kind): runs the text as an expression in the page's engine, or in an
 * engine of its own for no page. The value as a number is the result (0
 * when it is no number; true is 1), *pDouble gets it as a double and
 * *pWide a malloc block with it as text (NULL for undefined). A script
 * that fails (an error, an unknown page, a page of another thread) gives
 * -1 with *pWide NULL and *pDouble 0. */
static long long stdcall js_run(void *self, void *phtml, const wchar_t *srcbuf, int glen, wchar_t **pWide,
                                double *pDouble, void *pValue, int runKind)
{
    if (pWide)
        *pWide = 0;
    if (pDouble)
        *pDouble = 0;
    if (!srcbuf)
        return -1;
    js_page *page = phtml ? js_page_find(phtml, 0) : js_page_open("script", 1);
    if (!page)
        return -1;
    VARIANT value;
    VariantInit(&value);
    int before = page->errors;
    HRESULT hr = js_page_run(page, srcbuf, glen, 1, &value);
    long long result = -1;
    if (hr == S_OK && page->errors == before) {
        VARIANT number;
        VariantInit(&number);
        result = 0;
        if (value.vt == VT_BOOL)
            result = value.boolVal ? 1 : 0;
        else if (value.vt != VT_EMPTY && VariantChangeType(&number, &value, 0, VT_R8) == S_OK) {
            if (pDouble)
                *pDouble = number.dblVal;
            if (number.dblVal >= -9.2e18 && number.dblVal <= 9.2e18)
                result = (long long)number.dblVal;
        }
        if (value.vt == VT_BOOL && pDouble)
            *pDouble = (double)result;
        VARIANT text;
        VariantInit(&text);
        /* A script's booleans read as JScript writes them. */
        if (value.vt == VT_BOOL) {
            VariantClear(&value);
            value.vt = VT_BSTR;
            value.bstrVal = SysAllocString(result ? L"true" : L"false");
        }
        if (pWide && value.vt != VT_EMPTY && VariantChangeType(&text, &value, 0, VT_BSTR) == S_OK && text.bstrVal) {
            int n = (int)wcslen(text.bstrVal);
            wchar_t *out = (wchar_t *)malloc(((size_t)n + 1) * sizeof(wchar_t));
            if (out) {
                memcpy(out, text.bstrVal, (size_t)n * sizeof(wchar_t));
                out[n] = 0;
                *pWide = out;
            }
        }
        VariantClear(&text);
        VariantClear(&number);
    }
    VariantClear(&value);
    if (!phtml)
        js_page_close(page);
    return result;
}
