/* olectl.h - OLE pictures: IPicture, the picture descriptions and the
 * loaders of oleaut32 (OleLoadPicture, OleCreatePictureIndirect). */
#ifndef _OLECTL_H
#define _OLECTL_H

#include <oleauto.h>

/* Declares OLE picture objects: a PICTDESC wraps an existing bitmap, metafile or icon handle for
   OleCreatePictureIndirect, and the resulting IPicture reports, draws and saves it. Sizes and
   source positions are in HIMETRIC units of 0.01 mm, so pixels must be converted by the device
   resolution: 96 pixels at 96 dpi are 2540 units. */
typedef UINT OLE_HANDLE;
typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;
#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1
#define PICTYPE_METAFILE 2
#define PICTYPE_ICON 3
#define PICTYPE_ENHMETAFILE 4
#define PICTURE_SCALABLE 0x1
#define PICTURE_TRANSPARENT 0x2
/* The cast makes the value negative, which is what FAILED tests for. */
#define CTL_E_INVALIDPICTURE ((HRESULT)0x800A01E1L)

typedef struct tagPICTDESC {
    UINT cbSizeofstruct;
    /* Selects the union member to read, so it must match the kind of handle stored. */
    UINT picType;
    union {
        struct {
            HBITMAP hbitmap;
            HPALETTE hpal;
        } bmp;
        struct {
            HMETAFILE hmeta;
            int xExt;
            int yExt;
        } wmf;
        struct {
            HICON hicon;
        } icon;
        struct {
            HENHMETAFILE hemf;
        } emf;
    };
} PICTDESC, *LPPICTDESC;

/* The handle from get_Handle still belongs to the picture and must not be used after the final
   Release. Render measures the source from the bottom up, so an upright drawing passes the full
   height as ySrc and the negated height as cySrc. pRcWBounds matters only when drawing into a
   metafile. */
MIDL_INTERFACE("7BF80980-BF32-101A-8BBB-00AA00300CAB") IPicture : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Handle(OLE_HANDLE *pHandle) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_hPal(OLE_HANDLE *phPal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(SHORT *pType) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Width(OLE_XSIZE_HIMETRIC *pWidth) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Height(OLE_YSIZE_HIMETRIC *pHeight) = 0;
    virtual HRESULT STDMETHODCALLTYPE Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc,
                                             OLE_YPOS_HIMETRIC ySrc, OLE_XSIZE_HIMETRIC cxSrc,
                                             OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) = 0;
    virtual HRESULT STDMETHODCALLTYPE set_hPal(OLE_HANDLE hPal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurDC(HDC *phDC) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectPicture(HDC hDCIn, HDC *phDCOut, OLE_HANDLE *phBmpOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_KeepOriginalFormat(BOOL *pKeep) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_KeepOriginalFormat(BOOL keep) = 0;
    virtual HRESULT STDMETHODCALLTYPE PictureChanged(void) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveAsFile(LPSTREAM pStream, BOOL fSaveMemCopy, LONG *pCbSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Attributes(DWORD *pDwAttr) = 0;
};
typedef IPicture *LPPICTURE;
#define IID_IPicture __uuidof(IPicture)

#endif
