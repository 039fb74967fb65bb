// Windows functions from several DLLs called through the extended rows:
// threads and files (kernel32), the registry (advapi32), GDI on a memory
// device context (gdi32, user32), COM object creation (ole32) with a shell
// link (shell32's object), BSTRs (oleaut32), a socket pair over 127.0.0.1
// (ws2_32), callbacks from the resource enumerators, a JScript engine with
// a site of the program, an OLE picture loaded from a stream, an image list
// (comctl32) and URL cracking (wininet). Built by the
// library and by the cross g++; both print the same lines.
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>
#include <wininet.h>
#include <activscp.h>
#include <olectl.h>
#include <stdio.h>

static LONG counter;
// Guards shared_total. The counter does without it because it is changed by an interlocked call.
static CRITICAL_SECTION lock;
static int shared_total;

// The number travels in the pointer value itself, so no memory has to outlive the thread's start.
// Workers 1 to 4 make the counter 4000 and the total 1000 * (1 + 2 + 3 + 4) = 10000, and exit with
// 10, 20, 30 and 40.
static DWORD WINAPI worker(LPVOID param)
{
    int n = (int)(INT_PTR)param;
    for (int i = 0; i < 1000; i++) {
        InterlockedIncrement(&counter);
        EnterCriticalSection(&lock);
        shared_total += n;
        LeaveCriticalSection(&lock);
    }
    return (DWORD)n * 10;
}

static void threads(void)
{
    HANDLE h[4];
    DWORD ids[4], codes[4];
    // The lock must exist before the first worker starts, since a new thread may run at once.
    InitializeCriticalSection(&lock);
    for (int i = 0; i < 4; i++)
        h[i] = CreateThread(NULL, 0, worker, (LPVOID)(INT_PTR)(i + 1), 0, &ids[i]);
    // Gives 0 when the four threads end within ten seconds. The result is printed, so a timeout
    // would show.
    DWORD w = WaitForMultipleObjects(4, h, TRUE, 10000);
    for (int i = 0; i < 4; i++) {
        // Waits without a limit, so the exit code is final and no worker can still hold the lock
        // when it is deleted.
        WaitForSingleObject(h[i], INFINITE);
        GetExitCodeThread(h[i], &codes[i]);
        CloseHandle(h[i]);
    }
    DeleteCriticalSection(&lock);
    printf("threads: wait %lu counter %ld total %d codes %lu %lu %lu %lu\n", w, counter, shared_total, codes[0],
           codes[1], codes[2], codes[3]);
    // A manual-reset event that starts unset: the first wait, with a zero timeout, gives
    // WAIT_TIMEOUT (258), and the one after SetEvent gives 0.
    HANDLE ev = CreateEventA(NULL, TRUE, FALSE, NULL);
    printf("event: before %lu", WaitForSingleObject(ev, 0));
    SetEvent(ev);
    printf(" after %lu\n", WaitForSingleObject(ev, 0));
    CloseHandle(ev);
}

static void files(void)
{
    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // The process id keeps runs at the same time apart. The temporary path already ends in a
    // backslash, so the format adds none.
    wsprintfA(path, "%sqv_winapi_%lu.txt", dir, GetCurrentProcessId());
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    const char text[] = "line one\r\nline two\r\n";
    DWORD written = 0, read = 0;
    // The terminating zero is left out, so 20 bytes are written and the file size must be 20 too.
    BOOL ok = WriteFile(f, text, sizeof text - 1, &written, NULL);
    CloseHandle(f);
    f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    // Zeroed because ReadFile adds no terminator to the three bytes it reads.
    char buf[64] = {0};
    DWORD size = GetFileSize(f, NULL);
    // Offset 5 skips "line ", so the three bytes read are "one".
    SetFilePointer(f, 5, NULL, FILE_BEGIN);
    BOOL ok2 = ReadFile(f, buf, 3, &read, NULL);
    CloseHandle(f);
    WIN32_FIND_DATAA fd;
    // With a full path and no wildcard this is a lookup of the one file, and it gives the size
    // from the directory entry.
    HANDLE find = FindFirstFileA(path, &fd);
    printf("files: wrote %d %lu size %lu read %d %lu \"%s\" found %d size %lu attr %d\n", ok, written, size, ok2,
           read, buf, find != INVALID_HANDLE_VALUE, fd.nFileSizeLow,
           (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    FindClose(find);
    printf("files: delete %d then attributes %d error %lu\n", DeleteFileA(path),
           GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES, GetLastError());
}

static void registry(void)
{
    // The key lies under the current user, where no administrator rights are needed. It is deleted
    // at the end, so the next run can create it anew and print the same disposition.
    const char *name = "Software\\QVWinApiTest";
    HKEY key;
    DWORD disposition = 0;
    LONG r = RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &key,
                             &disposition);
    DWORD number = 0x12345678;
    const char str[] = "hello registry";
    LONG s1 = RegSetValueExA(key, "number", 0, REG_DWORD, (const BYTE *)&number, sizeof number);
    // The size of a REG_SZ value includes its terminator, so 15 bytes are stored for 14 characters
    // and 15 come back in len.
    LONG s2 = RegSetValueExA(key, "text", 0, REG_SZ, (const BYTE *)str, sizeof str);
    DWORD type = 0, value = 0, len = sizeof value;
    LONG q1 = RegQueryValueExA(key, "number", NULL, &type, (BYTE *)&value, &len);
    printf("registry: create %ld disposition %lu set %ld %ld query %ld type %lu value %lx len %lu\n", r,
           disposition, s1, s2, q1, type, value, len);
    char back[64] = {0};
    // The length is the buffer's capacity going in and the value's size coming out. The last query
    // left 4 here, too small for the text.
    len = sizeof back;
    LONG q2 = RegQueryValueExA(key, "text", NULL, &type, (BYTE *)back, &len);
    // Without a data buffer this asks just whether the value exists; a missing one gives
    // ERROR_FILE_NOT_FOUND (2).
    LONG q3 = RegQueryValueExA(key, "missing", NULL, &type, NULL, NULL);
    printf("registry: text %ld type %lu \"%s\" len %lu missing %ld\n", q2, type, back, len, q3);
    RegCloseKey(key);
    LONG d = RegDeleteKeyA(HKEY_CURRENT_USER, name);
    // Opening the key again shows that the deletion took effect: it must fail with 2.
    LONG o = RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_READ, &key);
    printf("registry: delete %ld reopen %ld\n", d, o);
}

static void gdi(void)
{
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateBitmap(16, 8, 1, 32, NULL);
    // A new memory device context holds a 1 by 1 monochrome bitmap, so the drawing below needs
    // this one selected first. The old one is kept to be put back.
    HGDIOBJ old = SelectObject(dc, bm);
    RECT r = {0, 0, 16, 8};
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &r, brush);
    // SetPixel returns the colour really stored. At 32 bits that is the colour asked for, printed
    // as 1ec80a because a COLORREF has red in its lowest byte.
    COLORREF set = SetPixel(dc, 3, 2, RGB(10, 200, 30));
    // The point (20, 20) lies outside the 16 by 8 bitmap, so GetPixel gives CLR_INVALID, printed
    // as ffffffff.
    COLORREF got = GetPixel(dc, 3, 2), fill = GetPixel(dc, 10, 5), outside = GetPixel(dc, 20, 20);
    BITMAP info;
    int n = GetObjectA(bm, sizeof info, &info);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, pen);
    MoveToEx(dc, 0, 7, NULL);
    // LineTo leaves out its end point, so going to x 16 draws columns 0 to 15 of the last row.
    LineTo(dc, 16, 7);
    COLORREF line = GetPixel(dc, 8, 7);
    printf("gdi: set %06lx got %06lx fill %06lx outside %lx line %06lx object %d %ldx%ld bits %u\n", set, got,
           fill, outside, line, n, info.bmWidth, info.bmHeight, info.bmBitsPixel);
    // Takes the bitmap out of the device context before it is deleted.
    SelectObject(dc, old);
    printf("gdi: delete %d %d %d %d\n", DeleteObject(pen), DeleteObject(brush), DeleteObject(bm), DeleteDC(dc));
    // A context from GetDC is given back with ReleaseDC, while the one from CreateCompatibleDC is
    // deleted.
    ReleaseDC(NULL, screen);
}

static void com(void)
{
    // Paired with the CoUninitialize at the end, after the interface pointers obtained here have
    // been released.
    HRESULT init = CoInitialize(NULL);
    IShellLinkA *link = NULL;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link);
    printf("com: init %lx create %lx %d\n", init, hr, link != NULL);
    if (link) {
        char text[MAX_PATH] = {0};
        // The strings go into the link object and are read back from it; nothing is saved to a
        // file.
        HRESULT d1 = link->SetDescription("a QV shell link");
        HRESULT d2 = link->GetDescription(text, MAX_PATH);
        HRESULT a1 = link->SetArguments("-x 1");
        char args[64] = {0};
        HRESULT a2 = link->GetArguments(args, 64);
        IPersistFile *file = NULL;
        HRESULT q = link->QueryInterface(IID_IPersistFile, (void **)&file);
        CLSID id;
        memset(&id, 0, sizeof id);
        // With id zeroed and E_FAIL as the result, the line below can be printed even if the
        // interface was not given.
        HRESULT c = file ? file->GetClassID(&id) : E_FAIL;
        printf("com: description %lx %lx \"%s\" arguments %lx %lx \"%s\" persist %lx %d class %lx %d\n", d1, d2,
               text, a1, a2, args, q, file != NULL, c, IsEqualCLSID(id, CLSID_ShellLink));
        // COM requires an object to answer a query for IUnknown with the same pointer whichever of
        // its interfaces is asked, so two equal pointers prove that link and file are one object.
        IUnknown *u1 = NULL, *u2 = NULL;
        link->QueryInterface(IID_IUnknown, (void **)&u1);
        if (file)
            file->QueryInterface(IID_IUnknown, (void **)&u2);
        printf("com: same object %d\n", u1 == u2 && u1 != NULL);
        // The extra references are dropped before link's own, so the count printed by the last
        // Release can reach 0.
        if (u1)
            u1->Release();
        if (u2)
            u2->Release();
        if (file)
            file->Release();
        printf("com: release %lu\n", link->Release());
    }
    IMalloc *malloc_ = NULL;
    // The first argument must be 1. The block is measured and freed through the same allocator
    // that gave it.
    HRESULT m = CoGetMalloc(1, &malloc_);
    void *block = malloc_ ? malloc_->Alloc(100) : NULL;
    printf("com: malloc %lx block %d size %lu\n", m, block != NULL, malloc_ ? (unsigned long)malloc_->GetSize(block) : 0);
    if (malloc_) {
        malloc_->Free(block);
        malloc_->Release();
    }
    void *task = CoTaskMemAlloc(32);
    CoTaskMemFree(task);
    // A BSTR carries its length: 9 characters, or 18 bytes without the terminator.
    BSTR s = SysAllocString(L"wide text");
    printf("com: bstr %u bytes %u task %d\n", SysStringLen(s), SysStringByteLen(s), task != NULL);
    SysFreeString(s);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 1234;
    VARIANT t;
    // The target must be a valid variant before the conversion, because VariantChangeType clears
    // what it holds. Afterwards it owns a string, which VariantClear frees; v holds a plain number
    // and needs no clearing.
    VariantInit(&t);
    HRESULT ch = VariantChangeType(&t, &v, 0, VT_BSTR);
    char narrow[32] = {0};
    // The string member is valid only if the conversion took place. Length -1 converts the
    // terminator too.
    if (t.vt == VT_BSTR)
        WideCharToMultiByte(CP_ACP, 0, t.bstrVal, -1, narrow, sizeof narrow, NULL, NULL);
    printf("com: variant %lx vt %u \"%s\" clear %lx\n", ch, t.vt, narrow, VariantClear(&t));
    CoUninitialize();
}

static void sockets(void)
{
    WSADATA data;
    // Version 2.2 is printed in hexadecimal as 202.
    int start = WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    struct sockaddr_in at;
    memset(&at, 0, sizeof at);
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one. The getsockname call writes the choice back into
    // the address, so it must come after bind and before connect uses that address.
    at.sin_port = 0;
    int b = bind(server, (struct sockaddr *)&at, sizeof at);
    int len = sizeof at;
    int n = getsockname(server, (struct sockaddr *)&at, &len);
    int l = listen(server, 1);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // On one thread this works because the system completes the connection from the listen queue;
    // accept picks it up afterwards.
    int c = connect(client, (struct sockaddr *)&at, sizeof at);
    SOCKET peer = accept(server, NULL, NULL);
    int sent = send(client, "ping over tcp", 13, 0);
    char buf[32] = {0};
    int got = 0;
    // TCP may deliver the 13 bytes in pieces, so reading goes on until they are there or the peer
    // fails or closes. At most 31 bytes go into the zeroed buffer, which keeps it terminated. A
    // failed send gives -1 and skips the loop.
    while (got < sent) {
        int r = recv(peer, buf + got, (int)sizeof buf - 1 - got, 0);
        if (r <= 0)
            break;
        got += r;
    }
    // The port differs from run to run, so the line tells just whether it is nonzero.
    printf("sockets: start %d version %x bind %d name %d len %d port %d listen %d connect %d accept %d\n", start,
           data.wVersion, b, n, len, ntohs(at.sin_port) != 0, l, c, peer != INVALID_SOCKET);
    printf("sockets: sent %d got %d \"%s\" address %s\n", sent, got, buf, inet_ntoa(at.sin_addr));
    closesocket(peer);
    closesocket(client);
    closesocket(server);
    printf("sockets: closed %d error %d cleanup %d\n", closesocket(server) == SOCKET_ERROR, WSAGetLastError(),
           WSACleanup());
}

static int types_seen, names_seen;

// The limit comes in as param. With 3 the first two calls return TRUE and the third FALSE, which
// stops the enumeration.
static BOOL CALLBACK count_names(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param)
{
    names_seen++;
    return names_seen < (int)param;
}

static BOOL CALLBACK count_types(HMODULE module, LPSTR type, LONG_PTR param)
{
    // A predefined type is a small integer inside the pointer, so it is compared as a pointer;
    // reading it as a string would access an invalid address. Here param is the address of the
    // caller's flag.
    if (type == RT_GROUP_ICON)
        *(int *)param = 1;
    types_seen++;
    return TRUE;
}

static void callbacks(void)
{
    // Mapped as a data file: its resources can be listed without running code of the DLL.
    HMODULE user = LoadLibraryExA("user32.dll", NULL, LOAD_LIBRARY_AS_DATAFILE);
    int icons = 0;
    BOOL t = EnumResourceTypesA(user, count_types, (LONG_PTR)&icons);
    // The callback's stop makes this call itself return FALSE, so the printed 0 is the expected
    // result.
    BOOL n = EnumResourceNamesA(user, RT_GROUP_ICON, count_names, 3);
    // The number of types depends on the system, so the line tells just whether more than three
    // were seen.
    printf("callbacks: types %d found %d icon groups %d names stopped at %d %d\n", t, types_seen > 3, icons,
           names_seen, n);
    FreeLibrary(user);
}

// A JScript engine of the system runs scripts for a site of this program:
// the engine calls the site's slots.
static int errors, states, enters;
// The site lives on the stack of script(), so its Release counts down without deleting the object.
// The count shows whether the engine gave its references back.
struct Site : public IActiveScriptSite {
    LONG refs;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **p)
    {
        // A successful query hands out a counted reference; an unknown interface must set the
        // pointer to NULL and give E_NOINTERFACE.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IActiveScriptSite)) {
            *p = (IActiveScriptSite *)this;
            AddRef();
            return S_OK;
        }
        *p = NULL;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef(void) { return ++refs; }
    ULONG STDMETHODCALLTYPE Release(void) { return --refs; }
    HRESULT STDMETHODCALLTYPE GetLCID(LCID *plcid) { *plcid = 1033; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown **item, ITypeInfo **info)
    {
        // The program adds no named items to the engine, so there is none to describe.
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR *version) { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT *result, const EXCEPINFO *info) { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE state) { states++; return S_OK; }
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError *error)
    {
        EXCEPINFO ei;
        memset(&ei, 0, sizeof ei);
        // The engine allocates the three strings of this record and the receiver owns them, so
        // they are freed below. Zeroing first makes that harmless if the call fills nothing, since
        // SysFreeString accepts NULL.
        error->GetExceptionInfo(&ei);
        DWORD ctx = 0;
        ULONG line = 0;
        LONG col = 0;
        error->GetSourcePosition(&ctx, &line, &col);
        errors++;
        printf("script error: line %lu scode %lx\n", line, ei.scode);
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEnterScript(void) { enters++; return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript(void) { return S_OK; }
};
// mingw-w64's uuid library has neither of these.
static const CLSID clsid_jscript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
static const IID iid_parse = {0xbb1a2ae2, 0xa4f9, 0x11cf, {0x8f, 0x20, 0x00, 0x80, 0x5f, 0x2c, 0xd0, 0x64}};
static void script(void)
{
    IActiveScript *engine = NULL;
    HRESULT hr = CoCreateInstance(clsid_jscript, NULL, CLSCTX_INPROC_SERVER, IID_IActiveScript, (void **)&engine);
    printf("script: create %lx %d\n", hr, engine != NULL);
    if (!engine)
        return;
    IActiveScriptParse *parse = NULL;
    HRESULT q = engine->QueryInterface(iid_parse, (void **)&parse);
    Site site;
    // The one reference stands for the local variable itself, so the count should return to 1 when
    // the engine lets go.
    site.refs = 1;
    // The site is set before text is parsed because the engine reports errors and state changes
    // through it.
    HRESULT s1 = engine->SetScriptSite(&site);
    HRESULT s2 = parse->InitNew();
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO ei;
    memset(&ei, 0, sizeof ei);
    // The expression flag makes the engine hand back the value: a VT_I4 (3) holding 42.
    HRESULT p1 = parse->ParseScriptText(L"6 * 7", NULL, NULL, NULL, 0, 0, SCRIPTTEXT_ISEXPRESSION, &result, &ei);
    printf("script: qi %lx site %lx init %lx parse %lx vt %u value %ld\n", q, s1, s2, p1, result.vt, result.lVal);
    HRESULT p2 = parse->ParseScriptText(L"var x = ;", NULL, NULL, NULL, 0, 3, 0, NULL, &ei);
    printf("script: bad parse %lx errors %d\n", p2, errors);
    SCRIPTSTATE st;
    engine->GetScriptState(&st);
    printf("script: state %d\n", (int)st);
    parse->Release();
    // Makes the engine drop its site while that object still exists; the site goes away when this
    // function returns.
    engine->Close();
    printf("script: release %lu site refs %ld entered %d\n", engine->Release(), site.refs, enters > 0);
}

// A bitmap file in memory loaded as an OLE picture through a stream.
static void picture(void)
{
    static const unsigned char bmp[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
        0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0};
    // A stream on global memory needs a moveable block, so it is locked to get an address and
    // unlocked again after the copy.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof bmp);
    memcpy(GlobalLock(mem), bmp, sizeof bmp);
    GlobalUnlock(mem);
    IStream *stream = NULL;
    // TRUE makes the stream the owner of the memory: its last Release frees the block, so there is
    // no GlobalFree here.
    HRESULT s = CreateStreamOnHGlobal(mem, TRUE, &stream);
    IPicture *pic = NULL;
    HRESULT l = OleLoadPicture(stream, sizeof bmp, FALSE, IID_IPicture, (void **)&pic);
    printf("picture: stream %lx load %lx %d\n", s, l, pic != NULL);
    if (pic) {
        SHORT type = 0;
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        OLE_HANDLE handle = 0;
        pic->get_Type(&type);
        // Width and height are in HIMETRIC, hundredths of a millimetre, and so differ from the
        // pixel size that GetObject gives.
        pic->get_Width(&w);
        pic->get_Height(&h);
        pic->get_Handle(&handle);
        BITMAP info;
        // The handle is a 32-bit integer and is widened before the cast to a pointer type. The
        // bitmap still belongs to the picture, so it is examined before Release and not deleted
        // here.
        int n = GetObjectA((HGDIOBJ)(UINT_PTR)handle, sizeof info, &info);
        printf("picture: type %d himetric %ldx%ld bitmap %d %ldx%ld release %lu\n", type, w, h, n, info.bmWidth,
               info.bmHeight, pic->Release());
    }
    stream->Release();
}

static void controls_and_urls(void)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    BOOL init = InitCommonControlsEx(&icc);
    // The last two numbers are room at the start and growth; no image is added, so the count is 0.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 2, 2);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    printf("controls: init %d list %d count %d size %dx%d destroy %d\n", init, list != NULL,
           ImageList_GetImageCount(list), cx, cy, ImageList_Destroy(list));
    char host[64] = {0}, path[128] = {0};
    URL_COMPONENTSA url;
    memset(&url, 0, sizeof url);
    url.dwStructSize = sizeof url;
    // A buffer together with its length asks for a copy of that part of the URL; the parts left
    // zero are not returned. On return the length fields hold the lengths of what was copied. The
    // port comes from the URL itself, 8443, and not from the https default.
    url.lpszHostName = host;
    url.dwHostNameLength = sizeof host;
    url.lpszUrlPath = path;
    url.dwUrlPathLength = sizeof path;
    BOOL cracked = InternetCrackUrlA("https://www.example.com:8443/dir/page.html?x=1", 0, 0, &url);
    printf("urls: crack %d scheme %d host \"%s\" port %u path \"%s\"\n", cracked, url.nScheme, host, url.nPort,
           path);
}

int main()
{
    threads();
    files();
    registry();
    gdi();
    com();
    // The earlier call of com() undid its own initialization, so script() and picture() need this
    // pair around them.
    CoInitialize(NULL);
    script();
    picture();
    CoUninitialize();
    sockets();
    callbacks();
    controls_and_urls();
    return 0;
}
