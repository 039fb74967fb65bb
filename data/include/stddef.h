/* stddef.h - size_t, ptrdiff_t, NULL and offsetof. */
#ifndef _INC_STDDEF
#define _INC_STDDEF

#include <crtdefs.h>

#define offsetof(s, m) ((size_t)&(((s *)0)->m))

#endif
