/* windows.h - the Windows API headers a program includes as one: base
 * types, kernel32, user32, gdi32, the registry, code pages, the console,
 * error codes, and (unless WIN32_LEAN_AND_MEAN) versions, COM and OLE
 * automation, the shell's file functions, multimedia and common dialogs;
 * NOMINMAX leaves out the min and max macros. */
#ifndef _WINDOWS_H
#define _WINDOWS_H

#include <stdarg.h>
#include <string.h>
#include <windef.h>
#include <winerror.h>
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>
#include <winnls.h>
#include <wincon.h>
#include <winreg.h>
/* WIN32_LEAN_AND_MEAN leaves out the rarer parts, as programs expect. */
#ifndef WIN32_LEAN_AND_MEAN
#include <winver.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <mmsystem.h>
#include <commdlg.h>
#endif

#endif
