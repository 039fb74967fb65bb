/* dos.h - file attributes and the free space of a drive. */
#ifndef _INC_DOS
#define _INC_DOS

#include <direct.h>

#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

#endif
