/* basetsd.h - the pointer-sized integer types of the Windows API (32-bit). */
#ifndef _BASETSD_H
#define _BASETSD_H

/* Gives the Windows API its integer names for a 32-bit target, where the pointer-sized ones are 4
   bytes and hold a pointer without loss. */
typedef int INT_PTR, *PINT_PTR;
typedef unsigned int UINT_PTR, *PUINT_PTR;
typedef long LONG_PTR, *PLONG_PTR;
typedef unsigned long ULONG_PTR, *PULONG_PTR;
typedef ULONG_PTR DWORD_PTR, *PDWORD_PTR;
typedef ULONG_PTR SIZE_T, *PSIZE_T;
typedef LONG_PTR SSIZE_T, *PSSIZE_T;
typedef signed char INT8, *PINT8;
typedef short INT16, *PINT16;
typedef int INT32, *PINT32;
typedef int64 INT64, *PINT64;
typedef unsigned char UINT8, *PUINT8;
typedef unsigned short UINT16, *PUINT16;
typedef unsigned int UINT32, *PUINT32;
/* int64 must be a keyword or macro here: unsigned cannot be combined with a typedef name. */
typedef unsigned int64 UINT64, *PUINT64;
typedef int LONG32, *PLONG32;
typedef unsigned int ULONG32, *PULONG32;
typedef unsigned int DWORD32, *PDWORD32;
typedef int64 LONG64, *PLONG64;
typedef unsigned int64 ULONG64, *PULONG64;
typedef unsigned int64 DWORD64, *PDWORD64;

#endif
