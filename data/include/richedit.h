/* richedit.h - the rich edit control: its class names, styles, messages
 * and structures (the control is in riched20.dll, loaded by LoadLibrary). */
#ifndef _RICHEDIT_H
#define _RICHEDIT_H

#include <windows.h>

/* Loading riched20.dll registers this window class, so creating a window by this name fails until
   the DLL is loaded. */
#define RICHEDIT_CLASSA "RichEdit20A"
#define RICHEDIT_CLASS RICHEDIT_CLASSA
#define ES_SAVESEL 0x00008000
#define ES_SUNKEN 0x00004000
#define ES_DISABLENOSCROLL 0x00002000
#define ES_SELECTIONBAR 0x01000000
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXLINEFROMCHAR (WM_USER + 54)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define EM_HIDESELECTION (WM_USER + 63)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_SETPARAFORMAT (WM_USER + 71)
#define EM_STREAMIN (WM_USER + 73)
#define EM_STREAMOUT (WM_USER + 74)
#define EM_FINDTEXTEX (WM_USER + 79)
#define EM_SETTEXTEX (WM_USER + 97)
#define EM_GETTEXTLENGTHEX (WM_USER + 95)
#define SCF_SELECTION 0x0001
#define SCF_ALL 0x0004
#define SF_TEXT 0x0001
#define SF_RTF 0x0002
#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_COLOR 0x40000000
#define CFM_FACE 0x20000000
#define CFM_SIZE 0x80000000
#define CFE_BOLD 0x0001
#define CFE_ITALIC 0x0002
#define CFE_UNDERLINE 0x0004
/* Has the value of CFM_COLOR: in dwMask the bit makes the colour count, in dwEffects it selects
   the system text colour and crTextColor is ignored. */
#define CFE_AUTOCOLOR 0x40000000
#define ENM_CHANGE 0x00000001
#define ENM_SELCHANGE 0x00080000
#define EN_SELCHANGE 0x0702

/* A half-open range: cpMin 2 and cpMax 5 cover three characters, while 0 and -1 cover the whole
   text. */
typedef struct _charrange {
    LONG cpMin;
    LONG cpMax;
} CHARRANGE;
typedef struct _textrange {
    CHARRANGE chrg;
    LPSTR lpstrText;
} TEXTRANGEA, TEXTRANGE;
/* Returning 0 continues the stream; another value stops it and ends up in dwError. The callback
   stores the byte count it really moved in *pcb, and 0 there ends an EM_STREAMIN. */
typedef DWORD (CALLBACK *EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG *pcb);
typedef struct _editstream {
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
} EDITSTREAM;
/* cbSize must be set before sending. yHeight is in twips, 1/20 of a point, so 10 points are 200. */
typedef struct _charformat {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    char szFaceName[LF_FACESIZE];
} CHARFORMATA, CHARFORMAT;
typedef struct _settextex {
    DWORD flags;
    UINT codepage;
} SETTEXTEX;

#endif
