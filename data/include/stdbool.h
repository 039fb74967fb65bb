/* stdbool.h - bool, true and false are keywords of the compiler. */
#ifndef _INC_STDBOOL
#define _INC_STDBOOL

#define __bool_true_false_are_defined 1
#define _Bool bool

#endif
