/* objbase.h - COM start-up, object creation, task memory and the storage
 * and persistence interfaces (IMalloc, IStream, IPersistFile...). */
#ifndef _OBJBASE_H
#define _OBJBASE_H

#include <windef.h>
#include <winbase.h>
#include <winerror.h>
#include <unknwn.h>

/* Declares the part of COM that starts the library on a thread, creates objects, passes interface
   pointers between threads and manages task memory, plus the stream and persistence interfaces. A
   thread initializes COM first, gets pointers through CoCreateInstance or a class object, releases
   them, then uninitializes once for each successful start. The interfaces are abstract structs
   whose base and method order fix the vtable layout, so methods can't be reordered, inserted or
   dropped without calls reaching the wrong slot. */
#define WINOLEAPI HRESULT WINAPI
#define WINOLEAPI_(type) type WINAPI
#define STDAPI HRESULT WINAPI
#define STDAPI_(type) type WINAPI

typedef WCHAR OLECHAR;
typedef OLECHAR *LPOLESTR;
typedef const OLECHAR *LPCOLESTR;
/* Pasting happens before macro expansion, so the argument must be a literal itself, not a macro
   that names one. */
#define OLESTR(str) L##str

typedef enum tagCLSCTX {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_INPROC_SERVER16 = 0x8,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_NO_CODE_DOWNLOAD = 0x400,
    CLSCTX_NO_FAILURE_LOG = 0x4000,
    CLSCTX_DISABLE_AAA = 0x8000,
    CLSCTX_ENABLE_AAA = 0x10000,
    CLSCTX_FROM_DEFAULT_CONTEXT = 0x20000
} CLSCTX;
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
/* The four bits 0x1, 0x2, 0x4 and 0x10 give 0x17; CLSCTX_SERVER leaves out the handler bit and
   gives 0x15. */
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
typedef enum tagCOINIT {
    COINIT_APARTMENTTHREADED = 0x2,
    /* Being zero, this is just the absence of COINIT_APARTMENTTHREADED and can't be found with a
       bit test. */
    COINIT_MULTITHREADED = 0x0,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8
} COINIT;
typedef enum tagREGCLS {
    REGCLS_SINGLEUSE = 0,
    REGCLS_MULTIPLEUSE = 1,
    REGCLS_MULTI_SEPARATE = 2,
    REGCLS_SUSPENDED = 4,
    REGCLS_SURROGATE = 8
} REGCLS;
typedef enum tagSTGM_FLAGS { STGM_DUMMY = 0 } STGM_FLAGS;
#define STGM_DIRECT 0x00000000L
#define STGM_TRANSACTED 0x00010000L
/* Zero, like STGM_DIRECT: read access is what remains when neither STGM_WRITE nor STGM_READWRITE
   is given. */
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
/* The share modes are values of one field: 0x30 is not a request for both 0x10 and 0x20. Mask with
   0x70, then compare. */
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_CREATE 0x00001000L
#define STGM_DELETEONRELEASE 0x04000000L
typedef enum tagSTREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 } STREAM_SEEK;
typedef enum tagSTATFLAG { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1, STATFLAG_NOOPEN = 2 } STATFLAG;

typedef struct tagSTATSTG {
    /* Stat allocates this name and the caller frees it with CoTaskMemFree; STATFLAG_NONAME skips
       the allocation. */
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG;

/* The task allocator behind the CoTaskMem functions. DidAlloc has three answers: 1 for its own
   block, 0 for a foreign one and -1 when it can't tell. */
MIDL_INTERFACE("00000002-0000-0000-C000-000000000046") IMalloc : public IUnknown {
    virtual void *STDMETHODCALLTYPE Alloc(SIZE_T cb) = 0;
    virtual void *STDMETHODCALLTYPE Realloc(void *pv, SIZE_T cb) = 0;
    virtual void STDMETHODCALLTYPE Free(void *pv) = 0;
    virtual SIZE_T STDMETHODCALLTYPE GetSize(void *pv) = 0;
    virtual int STDMETHODCALLTYPE DidAlloc(void *pv) = 0;
    virtual void STDMETHODCALLTYPE HeapMinimize(void) = 0;
};
typedef IMalloc *LPMALLOC;
MIDL_INTERFACE("0000010c-0000-0000-C000-000000000046") IPersist : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID *pClassID) = 0;
};
/* IsDirty answers S_OK for changed and S_FALSE for unchanged; both count as success, so compare
   with S_OK instead of using SUCCEEDED. The string from GetCurFile is freed by the caller with
   CoTaskMemFree. */
MIDL_INTERFACE("0000010b-0000-0000-C000-000000000046") IPersistFile : public IPersist {
    virtual HRESULT STDMETHODCALLTYPE IsDirty(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR pszFileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR *ppszFileName) = 0;
};
/* Read can succeed with fewer bytes than asked for at the end of the stream, so the count in
   pcbRead decides how much of the buffer is valid. */
MIDL_INTERFACE("0c733a30-2a1c-11ce-ade5-00aa0044773d") ISequentialStream : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Read(void *pv, ULONG cb, ULONG *pcbRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(const void *pv, ULONG cb, ULONG *pcbWritten) = 0;
};
/* CopyTo starts at the current position of both streams and moves both. A clone shares the bytes
   but has its own position. After writing, seek back to the start before reading the data again. */
MIDL_INTERFACE("0000000c-0000-0000-C000-000000000046") IStream : public ISequentialStream {
    virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream *pstm, ULARGE_INTEGER cb, ULARGE_INTEGER *pcbRead,
                                             ULARGE_INTEGER *pcbWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Revert(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG *pstatstg, DWORD grfStatFlag) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IStream **ppstm) = 0;
};
typedef IStream *LPSTREAM;
/* Save writes the object's data without its class identifier; OleSaveToStream puts the identifier
   in front, and OleLoadFromStream reads it to know what to create. */
MIDL_INTERFACE("00000109-0000-0000-C000-000000000046") IPersistStream : public IPersist {
    virtual HRESULT STDMETHODCALLTYPE IsDirty(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(IStream *pStm) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(IStream *pStm, BOOL fClearDirty) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER *pcbSize) = 0;
};
/* Next returns S_FALSE when it delivers fewer than celt items; those delivered still have to be
   released by the caller. */
MIDL_INTERFACE("00000100-0000-0000-C000-000000000046") IEnumUnknown : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, IUnknown **rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumUnknown **ppenum) = 0;
};
/* Only declared, so pointers to it can be passed along but its methods can't be called from here. */
struct IBindCtx;
typedef IBindCtx *LPBC;
/* These names expand to __uuidof expressions, so the identifiers come from the interface
   declarations and need no separately defined GUID objects. */
#define IID_IMalloc __uuidof(IMalloc)
#define IID_IPersist __uuidof(IPersist)
#define IID_IPersistFile __uuidof(IPersistFile)
#define IID_ISequentialStream __uuidof(ISequentialStream)
#define IID_IStream __uuidof(IStream)
#define IID_IPersistStream __uuidof(IPersistStream)
#define IID_IEnumUnknown __uuidof(IEnumUnknown)

HRESULT WINAPI CoInitialize(LPVOID pvReserved);
/* S_FALSE means the thread was already initialized and still needs its own CoUninitialize. A
   failure, such as asking for a different threading mode, must not be balanced. */
HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
void WINAPI CoUninitialize(void);
/* pUnkOuter is NULL unless the new object is being aggregated. The pointer stored in ppv carries a
   reference that the caller releases. */
HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID *ppv);
HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID *ppv);
/* The value stored through lpdwRegister is what CoRevokeClassObject needs later, so it has to be
   kept. */
HRESULT WINAPI CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk, DWORD dwClsContext, DWORD flags,
                                     LPDWORD lpdwRegister);
HRESULT WINAPI CoRevokeClassObject(DWORD dwRegister);
HRESULT WINAPI CoLockObjectExternal(LPUNKNOWN pUnk, BOOL fLock, BOOL fLastUnlockReleases);
void WINAPI CoFreeUnusedLibraries(void);
HRESULT WINAPI CoGetMalloc(DWORD dwMemContext, LPMALLOC *ppMalloc);
LPVOID WINAPI CoTaskMemAlloc(SIZE_T cb);
LPVOID WINAPI CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void WINAPI CoTaskMemFree(LPVOID pv);
HRESULT WINAPI CoCreateGuid(GUID *pguid);
DWORD WINAPI CoGetCurrentProcess(void);
HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR pSecDesc, LONG cAuthSvc, void *asAuthSvc, void *pReserved1,
                                    DWORD dwAuthnLevel, DWORD dwImpLevel, void *pAuthList, DWORD dwCapabilities,
                                    void *pReserved3);
/* The thread that owns the pointer writes it into a stream; the receiving thread calls
   CoGetInterfaceAndReleaseStream, which also releases the stream, so each stream serves one
   transfer. */
HRESULT WINAPI CoMarshalInterThreadInterfaceInStream(REFIID riid, LPUNKNOWN pUnk, LPSTREAM *ppStm);
HRESULT WINAPI CoGetInterfaceAndReleaseStream(LPSTREAM pStm, REFIID iid, LPVOID *ppv);
/* Fills the caller's buffer and returns 0 if it is too small. The braced text has 38 characters,
   so cchMax must be at least 39 with the terminator. */
int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
/* Unlike StringFromGUID2, this allocates the text, and the caller frees it with CoTaskMemFree. */
HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR *lplpsz);
HRESULT WINAPI StringFromIID(REFIID rclsid, LPOLESTR *lplpsz);
HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR *lplpszProgID);
/* Starts COM as a single-threaded apartment and adds the OLE services that RegisterDragDrop
   depends on; balance it with OleUninitialize. */
HRESULT WINAPI OleInitialize(LPVOID pvReserved);
void WINAPI OleUninitialize(void);
/* A NULL hGlobal makes the stream allocate its own block. With fDeleteOnRelease TRUE the final
   Release frees the block, so the caller must not free it too. */
HRESULT WINAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM *ppstm);
HRESULT WINAPI GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL *phglobal);
HRESULT WINAPI CreateBindCtx(DWORD reserved, LPBC *ppbc);
HRESULT WINAPI OleLoadFromStream(LPSTREAM pStm, REFIID iidInterface, LPVOID *ppvObj);
HRESULT WINAPI OleSaveToStream(IPersistStream *pPStm, LPSTREAM pStm);
HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPVOID pDropTarget);
HRESULT WINAPI RevokeDragDrop(HWND hwnd);
void WINAPI ReleaseStgMedium(LPVOID pmedium);

#endif
