/* stdarg.h - variable arguments over the stack.
 *
 * Every argument takes a multiple of 4 bytes (8 for int64 and double) and
 * lies above the last named one, so va_list is a plain char pointer.
 * Variadic float arguments arrive as double, char and short as int.
 */
#ifndef _INC_STDARG
#define _INC_STDARG

#include <crtdefs.h>

#define _INTSIZEOF(n) ((sizeof(n) + 3) & ~3)
#define va_start(ap, v) ((ap) = (va_list)&(v) + _INTSIZEOF(v))
#define va_arg(ap, t) (*(t *)(((ap) += _INTSIZEOF(t)) - _INTSIZEOF(t)))
#define va_end(ap) ((ap) = (va_list)0)
#define va_copy(d, s) ((d) = (s))
#define __va_copy(d, s) ((d) = (s))

void _vacopy(va_list *, va_list);

#endif
