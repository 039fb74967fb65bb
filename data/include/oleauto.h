/* oleauto.h - OLE automation of oleaut32: BSTR strings, VARIANT values,
 * safe arrays and IDispatch (32-bit layouts). */
#ifndef _OLEAUTO_H
#define _OLEAUTO_H

#include <objbase.h>

/* Declares OLE automation: typed values in VARIANT, length-prefixed BSTR strings, safe arrays that
   carry their own bounds, and late-bound calls through IDispatch. A caller turns a name into a
   DISPID with GetIDsOfNames, packs the arguments into DISPPARAMS and passes both to Invoke, which
   can fill in a result and an EXCEPINFO. The vt tag decides which union member is live and what
   VariantClear releases, so tag and member must be set together. */
typedef OLECHAR *BSTR;
typedef BSTR *LPBSTR;
typedef short VARIANT_BOOL;
typedef unsigned short VARTYPE;
typedef LONG SCODE;
typedef double DATE;
typedef LONG DISPID;
typedef DISPID MEMBERID;
/* All 16 bits are set, so this is -1 and not the 1 of a Win32 TRUE. Test a VARIANT_BOOL against
   VARIANT_FALSE. */
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
/* In a property assignment the new value is passed as a named argument with this identifier. */
#define DISPID_PROPERTYPUT (-3)
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    /* Combined with an element type: VT_ARRAY with VT_UI1 is 0x2011, and masking with VT_TYPEMASK
       gives back 0x11, which is 17. */
    VT_ARRAY = 0x2000,
    /* Marks the union as holding a pointer to the value: VT_BYREF with VT_I4 is 0x4003 and is read
       through plVal, not lVal. */
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xffff,
    VT_TYPEMASK = 0xfff
};

/* The 64-bit member of CY is not named here: int64 is a keyword. */
typedef union tagCY {
    struct {
        unsigned long Lo;
        long Hi;
    };
} CY;
/* A 96-bit integer in Hi32 and Lo64 divided by a power of ten: 12.34 is 1234 with scale 2. */
typedef struct tagDEC {
    USHORT wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
} DECIMAL;
typedef struct tagSAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
} SAFEARRAYBOUND, *LPSAFEARRAYBOUND;
typedef struct tagSAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    /* While this is not zero, SafeArrayRedim and SafeArrayDestroy fail, so each lock or access
       call needs its counterpart. */
    ULONG cLocks;
    PVOID pvData;
    /* Declared with one entry but allocated with cDims of them, so sizeof covers a one-dimensional
       array only. */
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY, *LPSAFEARRAY;

struct IDispatch;
struct IRecordInfo;
/* The typedef comes before the structure because the union inside it points to VARIANT, as pvarVal
   does. */
typedef struct tagVARIANT VARIANT, VARIANTARG, *LPVARIANT, *LPVARIANTARG;
struct tagVARIANT {
    /* Must hold a valid tag before VariantClear or a copy into this VARIANT, since those release
       what it describes; VariantInit sets VT_EMPTY without reading the old content. */
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    /* Starts at offset 8, after four 16-bit fields. With 32-bit pointers its largest members take
       8 bytes, so a VARIANT is 16 bytes. */
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown *punkVal;
        IDispatch *pdispVal;
        SAFEARRAY *parray;
        BYTE *pbVal;
        SHORT *piVal;
        LONG *plVal;
        LONGLONG *pllVal;
        FLOAT *pfltVal;
        DOUBLE *pdblVal;
        VARIANT_BOOL *pboolVal;
        SCODE *pscode;
        BSTR *pbstrVal;
        IUnknown **ppunkVal;
        IDispatch **ppdispVal;
        VARIANT *pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        struct {
            PVOID pvRecord;
            IRecordInfo *pRecInfo;
        };
    };
};
/* These macros only name a member: they neither check nor set vt when a value is read or stored. */
#define V_VT(X) ((X)->vt)
#define V_I4(X) ((X)->lVal)
#define V_I2(X) ((X)->iVal)
#define V_UI1(X) ((X)->bVal)
#define V_R8(X) ((X)->dblVal)
#define V_BOOL(X) ((X)->boolVal)
#define V_BSTR(X) ((X)->bstrVal)
#define V_UNKNOWN(X) ((X)->punkVal)
#define V_DISPATCH(X) ((X)->pdispVal)
#define V_ARRAY(X) ((X)->parray)

typedef struct tagDISPPARAMS {
    /* Arguments are stored last to first: for a call with a, b and c, element 0 is c and element 2
       is a. */
    VARIANTARG *rgvarg;
    DISPID *rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;
typedef struct tagEXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    /* When not NULL, it must be called to fill in the strings before they are read. */
    HRESULT (STDMETHODCALLTYPE *pfnDeferredFillIn)(struct tagEXCEPINFO *);
    SCODE scode;
} EXCEPINFO, *LPEXCEPINFO;

struct ITypeInfo;
/* The riid parameters are reserved and take IID_NULL. When Invoke returns DISP_E_EXCEPTION, the
   details are in pExcepInfo, whose strings the caller frees. */
MIDL_INTERFACE("00020400-0000-0000-C000-000000000046") IDispatch : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo **ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR *rgszNames, UINT cNames, LCID lcid,
                                                    DISPID *rgDispId) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                             DISPPARAMS *pDispParams, VARIANT *pVarResult, EXCEPINFO *pExcepInfo,
                                             UINT *puArgErr) = 0;
};
typedef IDispatch *LPDISPATCH;
#define IID_IDispatch __uuidof(IDispatch)

BSTR WINAPI SysAllocString(const OLECHAR *psz);
/* Copies ui characters and adds a terminator, so embedded nulls survive, while SysAllocString
   stops at the first one. */
BSTR WINAPI SysAllocStringLen(const OLECHAR *strIn, UINT ui);
BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len);
INT WINAPI SysReAllocString(BSTR *pbstr, const OLECHAR *psz);
INT WINAPI SysReAllocStringLen(BSTR *pbstr, const OLECHAR *psz, unsigned int len);
void WINAPI SysFreeString(BSTR bstrString);
/* Reads the length stored in front of the text, so a plain wide string can't be passed. NULL gives
   0; three characters give 3 here and 6 from SysStringByteLen. */
UINT WINAPI SysStringLen(BSTR pbstr);
UINT WINAPI SysStringByteLen(BSTR bstr);
void WINAPI VariantInit(VARIANTARG *pvarg);
/* Frees a string or array, releases an interface, then sets VT_EMPTY. Data referred to with
   VT_BYREF is left alone. */
HRESULT WINAPI VariantClear(VARIANTARG *pvarg);
HRESULT WINAPI VariantCopy(VARIANTARG *pvargDest, const VARIANTARG *pvargSrc);
/* Follows VT_BYREF and copies the value itself, so the result doesn't depend on the caller's
   variable. */
HRESULT WINAPI VariantCopyInd(VARIANT *pvarDest, const VARIANTARG *pvargSrc);
HRESULT WINAPI VariantChangeType(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT WINAPI VariantChangeTypeEx(VARIANTARG *pvargDest, const VARIANTARG *pvarSrc, LCID lcid, USHORT wFlags,
                                   VARTYPE vt);
SAFEARRAY *WINAPI SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND *rgsabound);
SAFEARRAY *WINAPI SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
HRESULT WINAPI SafeArrayDestroy(SAFEARRAY *psa);
/* Hands out a copy: a string must be freed and an interface released by the caller. */
HRESULT WINAPI SafeArrayGetElement(SAFEARRAY *psa, LONG *rgIndices, void *pv);
HRESULT WINAPI SafeArrayPutElement(SAFEARRAY *psa, LONG *rgIndices, void *pv);
/* Locks the array while the raw pointer is in use; SafeArrayUnaccessData ends that. */
HRESULT WINAPI SafeArrayAccessData(SAFEARRAY *psa, void **ppvData);
HRESULT WINAPI SafeArrayUnaccessData(SAFEARRAY *psa);
HRESULT WINAPI SafeArrayGetLBound(SAFEARRAY *psa, UINT nDim, LONG *plLbound);
/* The bound is inclusive and nDim counts from 1: bounds 0 and 4 mean 5 elements. */
HRESULT WINAPI SafeArrayGetUBound(SAFEARRAY *psa, UINT nDim, LONG *plUbound);
UINT WINAPI SafeArrayGetDim(SAFEARRAY *psa);
UINT WINAPI SafeArrayGetElemsize(SAFEARRAY *psa);
HRESULT WINAPI SafeArrayLock(SAFEARRAY *psa);
HRESULT WINAPI SafeArrayUnlock(SAFEARRAY *psa);
HRESULT WINAPI SafeArrayCopy(SAFEARRAY *psa, SAFEARRAY **ppsaOut);
HRESULT WINAPI SafeArrayRedim(SAFEARRAY *psa, SAFEARRAYBOUND *psaboundNew);
HRESULT WINAPI VarBstrCat(BSTR bstrLeft, BSTR bstrRight, LPBSTR pbstrResult);
/* The answer is in the success code: 0 is less, 1 equal and 2 greater, so zero doesn't mean equal. */
HRESULT WINAPI VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags);
HRESULT WINAPI VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG *plOut);
HRESULT WINAPI VarR8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DOUBLE *pdblOut);
HRESULT WINAPI VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
HRESULT WINAPI VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR *pbstrOut);
/* Returns nonzero for success, unlike the HRESULT calls. The value counts days from 30 December
   1899, with the time as the fraction: 1.5 is noon on the 31st. */
INT WINAPI SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE *pvtime);
INT WINAPI VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);
INT WINAPI DosDateTimeToVariantTime(USHORT wDosDate, USHORT wDosTime, DOUBLE *pvtime);
HRESULT WINAPI GetActiveObject(REFCLSID rclsid, void *pvReserved, IUnknown **ppunk);
HRESULT WINAPI LoadTypeLib(LPCOLESTR szFile, void **pptlib);
HRESULT WINAPI OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID *lplpvObj);
HRESULT WINAPI OleLoadPicturePath(LPOLESTR szURLorPath, LPUNKNOWN punkCaller, DWORD dwReserved,
                                  DWORD clrReserved, REFIID riid, LPVOID *ppvRet);
HRESULT WINAPI OleCreatePictureIndirect(LPVOID lpPictDesc, REFIID riid, BOOL fOwn, LPVOID *lplpvObj);

#endif
