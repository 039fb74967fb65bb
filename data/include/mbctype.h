/* mbctype.h - multibyte byte classes. */
#ifndef _INC_MBCTYPE
#define _INC_MBCTYPE

#include <crtdefs.h>

/* Byte classes and special code page selectors for multibyte text, with tests for lead and trail
   bytes. */
#define _MBC_SINGLE 0
#define _MBC_LEAD 1
#define _MBC_TRAIL 2
#define _MBC_ILLEGAL (-1)
#define _MB_CP_SBCS 0
#define _MB_CP_OEM (-2)
#define _MB_CP_ANSI (-3)
#define _MB_CP_LOCALE (-4)

int _ismbblead(unsigned int);
int _ismbbtrail(unsigned int);

#endif
