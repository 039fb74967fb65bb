/* unknwn.h - IUnknown and IClassFactory, the root interfaces of COM. The
 * methods are stdcall, so that the object goes on the stack. */
#ifndef _UNKNWN_H
#define _UNKNWN_H

#include <windef.h>
#include <guiddef.h>

#define STDMETHODCALLTYPE stdcall
#define STDMETHODVCALLTYPE cdecl
#define STDAPICALLTYPE stdcall
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define PURE = 0
#define THIS_
#define THIS void
#define DECLSPEC_UUID(x) declspec(uuid(x))
#define DECLSPEC_NOVTABLE
#define MIDL_INTERFACE(x) struct DECLSPEC_UUID(x)
#define interface struct
#define DECLARE_INTERFACE(iface) interface iface
#define DECLARE_INTERFACE_(iface, base) interface iface : public base
/* Expands to two arguments. The IID comes from the static type behind pp, so it cannot disagree
   with the pointer being filled: with IClassFactory *f, pass IID_PPV_ARGS(&f). */
#define IID_PPV_ARGS(pp) __uuidof(**(pp)), (void **)(pp)

MIDL_INTERFACE("00000000-0000-0000-C000-000000000046") IUnknown {
    /* Callers reach these methods by vtable position, so the three must stay first and in this
       order. A successful QueryInterface adds a reference that the caller ends with Release. */
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef(void) = 0;
    virtual ULONG STDMETHODCALLTYPE Release(void) = 0;
};
typedef IUnknown *LPUNKNOWN;

/* Inheriting IUnknown puts its three slots first, which makes CreateInstance slot 3 and LockServer
   slot 4, counting from 0. */
MIDL_INTERFACE("00000001-0000-0000-C000-000000000046") IClassFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};
typedef IClassFactory *LPCLASSFACTORY;

#define IID_IUnknown __uuidof(IUnknown)
#define IID_IClassFactory __uuidof(IClassFactory)

#endif
