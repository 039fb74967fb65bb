/* shlobj.h - the shell's item lists, special folders, folder browsing and
 * the shell link object (IShellLinkA, CLSID_ShellLink). */
#ifndef _SHLOBJ_H
#define _SHLOBJ_H

#include <windef.h>
#include <winbase.h>
#include <winuser.h>
#include <objbase.h>
#include <shellapi.h>

#pragma pack(push, 1)
/* cb counts itself as well as the abID bytes, so an identifier with 18 data bytes has cb 20.
   abID[1] marks data of variable length; sizeof does not give the size of an item. */
typedef struct _SHITEMID {
    USHORT cb;
    BYTE abID[1];
} SHITEMID, *LPSHITEMID;
typedef const SHITEMID *LPCSHITEMID;
/* Identifiers lie back to back, and adding cb to an item's address gives the next one; a cb of 0
   ends the list. Items of 20 and 30 bytes plus the 2-byte end make 52, the value ILGetSize
   returns. */
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST, *PIDLIST_ABSOLUTE, *PIDLIST_RELATIVE, *PITEMID_CHILD;
typedef ITEMIDLIST *PUIDLIST_RELATIVE;
typedef const ITEMIDLIST *LPCITEMIDLIST, *PCIDLIST_ABSOLUTE, *PCUIDLIST_RELATIVE, *PCUITEMID_CHILD;
#pragma pack(pop)

#define CSIDL_DESKTOP 0x0000
#define CSIDL_INTERNET 0x0001
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_CONTROLS 0x0003
#define CSIDL_PRINTERS 0x0004
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_SENDTO 0x0009
#define CSIDL_BITBUCKET 0x000a
#define CSIDL_STARTMENU 0x000b
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
/* Like the Control Panel or the recycle bin, a virtual folder: it has an item list but no file
   system path, so the path functions fail for it. */
#define CSIDL_DRIVES 0x0011
#define CSIDL_NETWORK 0x0012
#define CSIDL_NETHOOD 0x0013
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_COMMON_STARTMENU 0x0016
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_COMMON_STARTUP 0x0018
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019
#define CSIDL_APPDATA 0x001a
#define CSIDL_PRINTHOOD 0x001b
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_FAVORITES 0x001f
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COOKIES 0x0021
#define CSIDL_HISTORY 0x0022
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_PROGRAM_FILES_COMMON 0x002b
#define CSIDL_COMMON_DOCUMENTS 0x002e
/* Combined with a CSIDL_ value to create a missing folder: CSIDL_APPDATA | CSIDL_FLAG_CREATE is
   0x801A. */
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
/* The new dialog style needs COM initialised on the calling thread before SHBrowseForFolder. */
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEINCLUDEFILES 0x00004000
/* The first two messages arrive at the BFFCALLBACK; BFFM_SETSELECTION goes the other way, sent to
   the dialog, usually in answer to BFFM_INITIALIZED. Its wParam is TRUE when lParam is a path and
   FALSE when it is an item list. */
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSELECTION BFFM_SETSELECTIONA
#define SHCNE_ASSOCCHANGED 0x08000000L
#define SHCNE_ALLEVENTS 0x7FFFFFFFL
#define SHCNF_IDLIST 0x0000
#define SHCNF_PATHA 0x0001
#define SHCNF_PATH SHCNF_PATHA
#define SLGP_SHORTPATH 0x0001
#define SLGP_UNCPRIORITY 0x0002
#define SLGP_RAWPATH 0x0004
#define SLR_NO_UI 0x0001
#define SLR_UPDATE 0x0004

typedef int (CALLBACK *BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
typedef struct _browseinfoA {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    /* Receives the display name of the chosen folder, not its path, and must hold MAX_PATH
       characters. The path comes from passing the returned item list to SHGetPathFromIDList. */
    LPSTR pszDisplayName;
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOA, *PBROWSEINFOA, *LPBROWSEINFOA, BROWSEINFO, *PBROWSEINFO, *LPBROWSEINFO;

/* The order of declaration is the vtable order fixed by COM: after the three IUnknown slots
   GetPath is slot 3 and SetPath slot 20. Moving, adding or dropping a method would make calls land
   in the wrong one. Loading and saving the .lnk file goes through IPersistFile, obtained with
   QueryInterface. */
MIDL_INTERFACE("000214EE-0000-0000-C000-000000000046") IShellLinkA : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetPath(LPSTR pszFile, int cch, WIN32_FIND_DATAA *pfd, DWORD fFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE *ppidl) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE pidl) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(LPSTR pszName, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPCSTR pszName) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPSTR pszDir, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCSTR pszDir) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArguments(LPSTR pszArgs, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetArguments(LPCSTR pszArgs) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHotkey(WORD *pwHotkey) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHotkey(WORD wHotkey) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetShowCmd(int *piShowCmd) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetShowCmd(int iShowCmd) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIconLocation(LPSTR pszIconPath, int cch, int *piIcon) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIconLocation(LPCSTR pszIconPath, int iIcon) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRelativePath(LPCSTR pszPathRel, DWORD dwReserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE Resolve(HWND hwnd, DWORD fFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPath(LPCSTR pszFile) = 0;
};
typedef IShellLinkA IShellLink;
typedef IShellLinkA *LPSHELLLINK;
/* Stays an incomplete type: it exists to carry the class GUID that __uuidof reads for
   CLSID_ShellLink. */
struct DECLSPEC_UUID("00021401-0000-0000-C000-000000000046") ShellLink;
#define IID_IShellLinkA __uuidof(IShellLinkA)
#define IID_IShellLink IID_IShellLinkA
#define CLSID_ShellLink __uuidof(ShellLink)

HRESULT WINAPI SHGetMalloc(IMalloc **ppMalloc);
/* The caller owns the returned list and frees it with ILFree or CoTaskMemFree. */
HRESULT WINAPI SHGetSpecialFolderLocation(HWND hwnd, int csidl, PIDLIST_ABSOLUTE *ppidl);
/* No length is passed, so pszPath must have room for MAX_PATH characters. Returns FALSE for a list
   that names no file system location. */
BOOL WINAPI SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath);
BOOL WINAPI SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);
/* Here csidl comes before the path buffer, which is last; SHGetSpecialFolderPathA has them the
   other way round. */
HRESULT WINAPI SHGetFolderPathA(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
HRESULT WINAPI SHGetFolderLocation(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, PIDLIST_ABSOLUTE *ppidl);
/* Blocks until the dialog closes and returns NULL on cancel; otherwise the caller must free the
   list. */
PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi);
/* Creates missing parent folders too. The result is a Win32 error code, so 0 means success. */
int WINAPI SHCreateDirectoryExA(HWND hwnd, LPCSTR pszPath, const SECURITY_ATTRIBUTES *psa);
void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);
void WINAPI SHAddToRecentDocs(UINT uFlags, LPCVOID pv);
void WINAPI ILFree(PIDLIST_RELATIVE pidl);
PIDLIST_RELATIVE WINAPI ILClone(PCUIDLIST_RELATIVE pidl);
/* Builds a new list for the caller to free; both inputs stay as they were. */
PIDLIST_ABSOLUTE WINAPI ILCombine(PCIDLIST_ABSOLUTE pidl1, PCUIDLIST_RELATIVE pidl2);
UINT WINAPI ILGetSize(PCUIDLIST_RELATIVE pidl);
/* Points into the list passed in, so it must not be freed. Setting cb to 0 there cuts off the last
   item and leaves the parent folder's list. */
PUIDLIST_RELATIVE WINAPI ILFindLastID(PCUIDLIST_RELATIVE pidl);

#define SHGetPathFromIDList SHGetPathFromIDListA
#define SHGetSpecialFolderPath SHGetSpecialFolderPathA
#define SHGetFolderPath SHGetFolderPathA
#define SHBrowseForFolder SHBrowseForFolderA
#define SHCreateDirectoryEx SHCreateDirectoryExA

#endif
