/* crtdefs.h - target decisions and base types of the C run time.
 *
 * The compiler spells six keywords without underscores (cdecl, stdcall,
 * fastcall, int64, declspec, asm); the usual spellings are macros onto them.
 * wchar_t and bool are keywords and are never typedefs. long is 32 bits,
 * long double is a double, time_t is the 32-bit time of the unsuffixed run
 * time functions.
 */
#ifndef _INC_CRTDEFS
#define _INC_CRTDEFS

#define _WIN32 1
#define _M_IX86 600
#define _X86_ 1
#define _INTEGRAL_MAX_BITS 64

#define __cdecl cdecl
#define _cdecl cdecl
#define __stdcall stdcall
#define _stdcall stdcall
#define __fastcall fastcall
#define _fastcall fastcall
#define __int64 int64
#define _int64 int64
#define __int32 int
#define __int16 short
#define __int8 char
#define __declspec declspec
#define _declspec declspec
#define __asm asm
#define _asm asm
#define __inline inline
#define __forceinline inline
#define __assume _assume
#define __alignof alignof
#define __w64
#define __ptr32
#define __restrict
#define __unaligned
#define _CRTIMP
#define _CRTNOALIAS
#define _CRTRESTRICT

#ifndef _SIZE_T_DEFINED
#define _SIZE_T_DEFINED
typedef unsigned int size_t;
#endif
#ifndef _RSIZE_T_DEFINED
#define _RSIZE_T_DEFINED
typedef size_t rsize_t;
#endif
#ifndef _PTRDIFF_T_DEFINED
#define _PTRDIFF_T_DEFINED
typedef int ptrdiff_t;
#endif
#ifndef _INTPTR_T_DEFINED
#define _INTPTR_T_DEFINED
typedef int intptr_t;
#endif
#ifndef _UINTPTR_T_DEFINED
#define _UINTPTR_T_DEFINED
typedef unsigned int uintptr_t;
#endif
#ifndef _ERRNO_T_DEFINED
#define _ERRNO_T_DEFINED
typedef int errno_t;
#endif
#ifndef _TIME_T_DEFINED
#define _TIME_T_DEFINED
typedef long __time32_t;
typedef int64 __time64_t;
typedef __time32_t time_t;
#endif
#ifndef _WCTYPE_T_DEFINED
#define _WCTYPE_T_DEFINED
typedef unsigned short wint_t;
typedef unsigned short wctype_t;
#endif
#ifndef _VA_LIST_DEFINED
#define _VA_LIST_DEFINED
typedef char *va_list;
#endif

typedef struct localeinfo_struct *_locale_t;

#ifndef NULL
#define NULL 0
#endif

void _invoke_watson(const wchar_t *, const wchar_t *, const wchar_t *, unsigned int, uintptr_t);

#endif
