/* qva.h - the default header.
 *
 * Never read by a program's compile: the compiler starts every compile
 * (without QVNOH or an origin) from the state this file and the headers it
 * includes leave behind, stored as the snapshot in "qv.ah" by the build.
 * Everything below is visible in every compile whether the program includes
 * the header or not, so these headers hold declarations, types, macros and
 * inline bodies only: no objects with storage, no string literals or code
 * at file scope, no DLL import blocks. Editing any of them needs a new
 * "qv.ah". qvapi.h is not among them: it is read by every compile.
 */
#ifndef _QVA_H
#define _QVA_H

#include <crtdefs.h>
#include <stddef.h>
#include <stdarg.h>
#include <limits.h>
#include <stdint.h>
#include <stdbool.h>
#include <ctype.h>
#include <wctype.h>
#include <errno.h>
#include <mbctype.h>
#include <mbstring.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <process.h>
#include <conio.h>
#include <time.h>
#include <sys/timeb.h>
#include <sys/utime.h>
#include <direct.h>
#include <locale.h>
#include <signal.h>
#include <assert.h>
#include <float.h>
#include <string.h>
#include <memory.h>
#include <wchar.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <search.h>
#include <malloc.h>
#include <io.h>
#include <fcntl.h>
#include <share.h>
#include <sys/locking.h>
#include <setjmp.h>
#include <dos.h>
#include <typeinfo>
#include <new>
#include <initializer_list>

#endif
