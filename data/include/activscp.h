/* activscp.h - the Active Scripting interfaces: a script engine
 * (IActiveScript, IActiveScriptParse) and the host's site
 * (IActiveScriptSite, IActiveScriptSiteWindow, IActiveScriptError). */
#ifndef _ACTIVSCP_H
#define _ACTIVSCP_H

#include <oleauto.h>

/* Lets a host run script text in a COM script engine. The host creates the engine, hands it a site
   with SetScriptSite, prepares the parser with InitNew, registers its objects with AddNamedItem,
   passes text to ParseScriptText and moves the state to connected. The engine calls back through
   the site to resolve item names, announce state changes and report errors. Close ends the session
   and lets go of the site. */
typedef enum tagSCRIPTSTATE {
    SCRIPTSTATE_UNINITIALIZED = 0,
    /* The numbers do not follow the life cycle: initialized is 5 but comes before started, which
       is 1. Compare states for equality, not with < or >. */
    SCRIPTSTATE_INITIALIZED = 5,
    SCRIPTSTATE_STARTED = 1,
    SCRIPTSTATE_CONNECTED = 2,
    SCRIPTSTATE_DISCONNECTED = 3,
    SCRIPTSTATE_CLOSED = 4
} SCRIPTSTATE;
typedef enum tagSCRIPTTHREADSTATE {
    SCRIPTTHREADSTATE_NOTINSCRIPT = 0,
    SCRIPTTHREADSTATE_RUNNING = 1
} SCRIPTTHREADSTATE;
typedef DWORD SCRIPTTHREADID;
/* The casts turn -1, -2 and -3 into 0xFFFFFFFF, 0xFFFFFFFE and 0xFFFFFFFD, pseudo-ids that
   InterruptScriptThread and GetScriptThreadState take in place of a real thread id. */
#define SCRIPTTHREADID_CURRENT ((SCRIPTTHREADID)-1)
#define SCRIPTTHREADID_BASE ((SCRIPTTHREADID)-2)
#define SCRIPTTHREADID_ALL ((SCRIPTTHREADID)-3)
/* Bits for AddNamedItem, joined with OR: a visible item whose members are also global gets 0x02 |
   0x08 = 0x0A. */
#define SCRIPTITEM_ISVISIBLE 0x00000002
#define SCRIPTITEM_ISSOURCE 0x00000004
#define SCRIPTITEM_GLOBALMEMBERS 0x00000008
#define SCRIPTITEM_ISPERSISTENT 0x00000040
#define SCRIPTITEM_CODEONLY 0x00000200
#define SCRIPTITEM_NOCODE 0x00000400
/* Bits of GetItemInfo's dwReturnMask. They tell the site which out pointers the engine wants
   filled; 3 asks for both. */
#define SCRIPTINFO_IUNKNOWN 0x00000001
#define SCRIPTINFO_ITYPEINFO 0x00000002
#define SCRIPTTEXT_DELAYEXECUTION 0x00000001
#define SCRIPTTEXT_ISVISIBLE 0x00000002
/* Makes ParseScriptText evaluate the text as an expression and give its value in pvarResult;
   without it the text is run as statements. */
#define SCRIPTTEXT_ISEXPRESSION 0x00000020
#define SCRIPTTEXT_ISPERSISTENT 0x00000040
#define SCRIPTTEXT_HOSTMANAGESSOURCE 0x00000080
#define SCRIPTINTERRUPT_DEBUG 0x00000001
#define SCRIPTINTERRUPT_RAISEEXCEPTION 0x00000002
/* A failure code meaning that the site has already heard of the error through OnScriptError, so a
   caller that reports it again shows it twice. */
#define SCRIPT_E_REPORTED ((HRESULT)0x80020101L)
/* What a site's GetItemInfo returns for a name it does not know. */
#define TYPE_E_ELEMENTNOTFOUND ((HRESULT)0x8002802BL)

/* Handed to OnScriptError to describe one error. Method order is the COM vtable layout, after the
   three IUnknown slots, so reordering breaks binary calls. The caller frees the returned source
   line with SysFreeString. */
MIDL_INTERFACE("EAE1BA61-A4ED-11cf-8F20-00805F2CD064") IActiveScriptError : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetExceptionInfo(EXCEPINFO *pexcepinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSourcePosition(DWORD *pdwSourceContext, ULONG *pulLineNumber,
                                                        LONG *plCharacterPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSourceLineText(BSTR *pbstrSourceLine) = 0;
};
/* Implemented by the host and called by the engine. Names given to AddNamedItem come back in
   GetItemInfo, which supplies the object with a reference the engine releases. */
MIDL_INTERFACE("DB01A1E3-A42B-11cf-8F20-00805F2CD064") IActiveScriptSite : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetLCID(LCID *plcid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR pstrName, DWORD dwReturnMask, IUnknown **ppiunkItem,
                                                  ITypeInfo **ppti) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR *pbstrVersion) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT *pvarResult, const EXCEPINFO *pexcepinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE ssScriptState) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError *pscripterror) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnEnterScript(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnLeaveScript(void) = 0;
};
/* Optional: the engine asks the site for it with QueryInterface when it needs a parent window for
   its own dialogs. EnableModeless gets FALSE before a modal dialog and TRUE after it. */
MIDL_INTERFACE("D10F6761-83E9-11cf-8F20-00805F2CD064") IActiveScriptSiteWindow : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND *phwnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
};
/* Controls the engine's life. Engine and site can hold references to each other, so call Close
   before the last Release to break the cycle. A NULL item name in GetScriptDispatch asks for the
   global object. */
MIDL_INTERFACE("BB1A2AE1-A4F9-11cf-8F20-00805F2CD064") IActiveScript : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetScriptSite(IActiveScriptSite *pass) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScriptSite(REFIID riid, void **ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetScriptState(SCRIPTSTATE ss) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScriptState(SCRIPTSTATE *pssState) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddNamedItem(LPCOLESTR pstrName, DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddTypeLib(REFGUID rguidTypeLib, DWORD dwMajor, DWORD dwMinor,
                                                 DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScriptDispatch(LPCOLESTR pstrItemName, IDispatch **ppdisp) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentScriptThreadID(SCRIPTTHREADID *pstidThread) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScriptThreadID(DWORD dwWin32ThreadId, SCRIPTTHREADID *pstidThread) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetScriptThreadState(SCRIPTTHREADID stidThread,
                                                           SCRIPTTHREADSTATE *pstsState) = 0;
    virtual HRESULT STDMETHODCALLTYPE InterruptScriptThread(SCRIPTTHREADID stidThread, const EXCEPINFO *pexcepinfo,
                                                            DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IActiveScript **ppscript) = 0;
};
/* The DWORD cookie sets the 32-bit parameter layout. It returns in GetSourcePosition to tell the
   host which text failed, and ulStartingLineNumber is the base of the line reported there. */
MIDL_INTERFACE("BB1A2AE2-A4F9-11cf-8F20-00805F2CD064") IActiveScriptParse32 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE InitNew(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddScriptlet(LPCOLESTR pstrDefaultName, LPCOLESTR pstrCode,
                                                   LPCOLESTR pstrItemName, LPCOLESTR pstrSubItemName,
                                                   LPCOLESTR pstrEventName, LPCOLESTR pstrDelimiter,
                                                   DWORD dwSourceContextCookie, ULONG ulStartingLineNumber,
                                                   DWORD dwFlags, BSTR *pbstrName, EXCEPINFO *pexcepinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE ParseScriptText(LPCOLESTR pstrCode, LPCOLESTR pstrItemName,
                                                      IUnknown *punkContext, LPCOLESTR pstrDelimiter,
                                                      DWORD dwSourceContextCookie, ULONG ulStartingLineNumber,
                                                      DWORD dwFlags, VARIANT *pvarResult,
                                                      EXCEPINFO *pexcepinfo) = 0;
};
typedef IActiveScriptParse32 IActiveScriptParse;
/* The JScript engine of the system (jscript.dll). */
struct DECLSPEC_UUID("f414c260-6ac0-11cf-b6d1-00aa00bbbb58") JScript;
/* __uuidof reads the GUID attached to the declaration, so JScript needs no definition and the ids
   need no separate GUID objects to link. */
#define CLSID_JScript __uuidof(JScript)
#define IID_IActiveScript __uuidof(IActiveScript)
#define IID_IActiveScriptParse32 __uuidof(IActiveScriptParse32)
#define IID_IActiveScriptParse IID_IActiveScriptParse32
#define IID_IActiveScriptSite __uuidof(IActiveScriptSite)
#define IID_IActiveScriptSiteWindow __uuidof(IActiveScriptSiteWindow)
#define IID_IActiveScriptError __uuidof(IActiveScriptError)

#endif
