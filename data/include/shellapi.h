/* shellapi.h - shell32: file operations, executing and opening files,
 * icons of files, dropped files and the notification area. */
#ifndef _SHELLAPI_H
#define _SHELLAPI_H

#include <windef.h>
#include <winbase.h>
#include <winreg.h>
#include <guiddef.h>

DECLARE_HANDLE(HDROP);
#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004
#define FOF_MULTIDESTFILES 0x0001
#define FOF_CONFIRMMOUSE 0x0002
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_WANTMAPPINGHANDLE 0x0020
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
#define FOF_NOCOPYSECURITYATTRIBS 0x0800
typedef WORD FILEOP_FLAGS;
/* ShellExecute and FindExecutable report failure as a return value of 32 or less, such as these;
   the HINSTANCE is not a real module handle and is just compared as a number. */
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_IDLIST 0x00000004
/* Asks for hProcess to be filled in. The caller must close that handle, and it can be NULL even on
   success when no new process was started. */
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_ICONLOCATION 0x000001000
#define SHGFI_EXETYPE 0x000002000
#define SHGFI_SYSICONINDEX 0x000004000
/* Zero, so it cannot be tested with &; a large icon is simply the absence of SHGFI_SMALLICON. */
#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
/* The shell goes by the name and the dwFileAttributes argument without touching the disk, so the
   file need not exist. */
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_INFO 0x00000010
#define ABM_GETTASKBARPOS 0x00000005

#pragma pack(push, 1)
/* Byte packing shapes this layout: fFlags takes 2 bytes at offset 16, so with 4-byte pointers
   fAnyOperationsAborted sits at 18, not 20, as 32-bit shell32 expects. */
typedef struct _SHFILEOPSTRUCTA {
    HWND hwnd;
    UINT wFunc;
    /* A list of names, each ended by a null, with one more null after the last. A single name
       therefore needs two nulls, or the shell reads on past it. */
    LPCSTR pFrom;
    LPCSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCSTR lpszProgressTitle;
} SHFILEOPSTRUCTA, *LPSHFILEOPSTRUCTA, SHFILEOPSTRUCT, *LPSHFILEOPSTRUCT;
typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void *lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA, SHELLEXECUTEINFO, *LPSHELLEXECUTEINFO;
typedef struct _SHFILEINFOA {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    CHAR szDisplayName[MAX_PATH];
    CHAR szTypeName[80];
} SHFILEINFOA, SHFILEINFO;
/* cbSize tells the shell which generation of the structure it gets; hWnd and uID together identify
   the icon in later NIM_MODIFY and NIM_DELETE calls. A field is used when its NIF_ bit is set in
   uFlags. */
typedef struct _NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    CHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    CHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
} NOTIFYICONDATAA, *PNOTIFYICONDATAA, NOTIFYICONDATA, *PNOTIFYICONDATA;
/* Packed, this is 4 + 8 + 8 = 20 bytes; 8-byte alignment of the counters would make it 24. Set
   cbSize before the call. */
typedef struct _SHQUERYRBINFO {
    DWORD cbSize;
    int64 i64Size;
    int64 i64NumItems;
} SHQUERYRBINFO, *LPSHQUERYRBINFO;
#pragma pack(pop)

int WINAPI SHFileOperationA(LPSHFILEOPSTRUCTA lpFileOp);
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT nShowCmd);
BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA *pExecInfo);
HINSTANCE WINAPI FindExecutableA(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult);
HICON WINAPI ExtractIconA(HINSTANCE hInst, LPCSTR pszExeFileName, UINT nIconIndex);
UINT WINAPI ExtractIconExA(LPCSTR lpszFile, int nIconIndex, HICON *phiconLarge, HICON *phiconSmall, UINT nIcons);
/* The path is not const: the call may write back the file the icon came from, so pass a MAX_PATH
   buffer, not a literal. */
HICON WINAPI ExtractAssociatedIconA(HINSTANCE hInst, LPSTR pszIconPath, WORD *piIcon);
DWORD_PTR WINAPI SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA *psfi, UINT cbFileInfo,
                                UINT uFlags);
/* With iFile 0xFFFFFFFF the result is the number of dropped files; with a null lpszFile it is the
   length of that name without its null. */
UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
BOOL WINAPI DragQueryPoint(HDROP hDrop, POINT *ppt);
void WINAPI DragFinish(HDROP hDrop);
void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept);
BOOL WINAPI Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData);
int WINAPI ShellAboutA(HWND hWnd, LPCSTR szApp, LPCSTR szOtherStuff, HICON hIcon);
/* The pointer array and its strings are one block, released by a single LocalFree. */
LPWSTR *WINAPI CommandLineToArgvW(LPCWSTR lpCmdLine, int *pNumArgs);
HRESULT WINAPI SHEmptyRecycleBinA(HWND hwnd, LPCSTR pszRootPath, DWORD dwFlags);
HRESULT WINAPI SHQueryRecycleBinA(LPCSTR pszRootPath, LPSHQUERYRBINFO pSHQueryRBInfo);

/* The plain names map to the ANSI functions whether or not UNICODE is defined. */
#define ShellExecute ShellExecuteA
#define ShellExecuteEx ShellExecuteExA
#define FindExecutable FindExecutableA
#define ExtractIcon ExtractIconA
#define ExtractIconEx ExtractIconExA
#define ExtractAssociatedIcon ExtractAssociatedIconA
#define SHGetFileInfo SHGetFileInfoA
#define DragQueryFile DragQueryFileA
#define Shell_NotifyIcon Shell_NotifyIconA
#define ShellAbout ShellAboutA
#define SHEmptyRecycleBin SHEmptyRecycleBinA
#define SHQueryRecycleBin SHQueryRecycleBinA

#endif
