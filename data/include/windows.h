/* windows.h - the Windows API headers a program includes as one: base
 * types, kernel32, user32, gdi32, the registry, code pages, the console,
 * error codes, COM and OLE automation, and the shell's file functions. */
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
#include <winver.h>
#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <mmsystem.h>
#include <commdlg.h>

#endif
