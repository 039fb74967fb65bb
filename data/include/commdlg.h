/* commdlg.h - comdlg32: the common dialogs for files, colours, fonts and
 * printing. */
#ifndef _COMMDLG_H
#define _COMMDLG_H

#include <windef.h>
#include <wingdi.h>

/* Declares the ANSI form of the Windows common dialogs. A caller fills a request structure, passes
   its address to the matching dialog function and reads the user's choice back from the same
   structure. The unsuffixed names are typedefs or macros for the A forms. A zero return from a
   dialog function means either a cancel or a failure; CommDlgExtendedError, called next, gives
   zero for the cancel. */
typedef UINT_PTR (CALLBACK *LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (CALLBACK *LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (CALLBACK *LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_ANYCOLOR 0x00000100
#define CF_SCREENFONTS 0x00000001
#define CF_INITTOLOGFONTSTRUCT 0x00000040L
#define CF_EFFECTS 0x00000100L
#define PD_RETURNDC 0x00000100
/* Being zero, this cannot be tested with &; it stands for the absence of the other page range
   bits. */
#define PD_ALLPAGES 0x00000000
#define CDERR_DIALOGFAILURE 0xFFFF

typedef struct tagOFNA {
    /* The caller stores the structure's size before the call. With 4-byte pointers the full layout
       takes 88 bytes, 76 without the last three members. */
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    /* Pairs of null-terminated strings, a description and then its pattern, with one extra null
       ending the list. */
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    /* Counts filter pairs from 1, not 0. */
    DWORD nFilterIndex;
    /* Both input and output: it holds the initial name on entry, so its first byte must be null
       when there is none. */
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    /* Offsets into lpstrFile: for c:\dir\file.ext the name starts at 7 and the extension at 12. */
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void *pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA, OPENFILENAME, *LPOPENFILENAME;
typedef struct tagCHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    /* Points to an array of 16 colours owned by the caller, which the dialog may change. */
    COLORREF *lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLORA, *LPCHOOSECOLORA, CHOOSECOLOR, *LPCHOOSECOLOR;
typedef struct tagCHOOSEFONTA {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LPLOGFONTA lpLogFont;
    /* In tenths of a point, so 120 means 12 points. */
    INT iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    /* Fills the two bytes after nFontType so that nSizeMin starts on a 4-byte boundary. */
    WORD ___MISSING_ALIGNMENT__;
    INT nSizeMin;
    INT nSizeMax;
} CHOOSEFONTA, *LPCHOOSEFONTA, CHOOSEFONT, *LPCHOOSEFONT;

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA lpofn);
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA lpofn);
/* Unlike the dialog functions, this returns zero on success; a positive result is the buffer size
   needed. */
short WINAPI GetFileTitleA(LPCSTR lpszFile, LPSTR Buf, WORD cchSize);
BOOL WINAPI ChooseColorA(LPCHOOSECOLORA lpcc);
BOOL WINAPI ChooseFontA(LPCHOOSEFONTA lpcf);
DWORD WINAPI CommDlgExtendedError(void);

#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
#define GetFileTitle GetFileTitleA
#define ChooseColor ChooseColorA
#define ChooseFont ChooseFontA

#endif
