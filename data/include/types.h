/* types.h (sys/types.h) - file-system types. */
#ifndef _INC_TYPES
#define _INC_TYPES

#include <crtdefs.h>

#ifndef _INO_T_DEFINED
#define _INO_T_DEFINED
typedef unsigned short _ino_t;
typedef unsigned short ino_t;
#endif
#ifndef _DEV_T_DEFINED
#define _DEV_T_DEFINED
typedef unsigned int _dev_t;
typedef unsigned int dev_t;
#endif
#ifndef _OFF_T_DEFINED
#define _OFF_T_DEFINED
/* File offsets are signed 32-bit on this platform, so they stop at 2147483647 and leave -1 free as
   an error value. */
typedef long _off_t;
typedef long off_t;
#endif

#endif
