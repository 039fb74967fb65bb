/* memory.h - the memory-block functions of string.h. */
#ifndef _INC_MEMORY
#define _INC_MEMORY

#include <string.h>

#endif
