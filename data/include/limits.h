/* limits.h - ranges of the integer types (char is signed, long 32 bits). */
#ifndef _INC_LIMITS
#define _INC_LIMITS

/* Gives the integer ranges for 8-bit bytes, 32-bit int and long, and 64-bit long long. */
#define CHAR_BIT 8
#define SCHAR_MIN (-128)
#define SCHAR_MAX 127
#define UCHAR_MAX 0xff
#define CHAR_MIN SCHAR_MIN
#define CHAR_MAX SCHAR_MAX
#define MB_LEN_MAX 5
#define SHRT_MIN (-32768)
#define SHRT_MAX 32767
#define USHRT_MAX 0xffff
/* Written as a subtraction because 2147483648 does not fit an int, and the minus sign is applied
   only after the literal has its type. The 64-bit minimum is built the same way. */
#define INT_MIN (-2147483647 - 1)
#define INT_MAX 2147483647
#define UINT_MAX 0xffffffff
#define LONG_MIN (-2147483647 - 1)
#define LONG_MAX 2147483647
#define ULONG_MAX 0xffffffff
#define LLONG_MAX 0x7fffffffffffffffll
#define LLONG_MIN (-0x7fffffffffffffffll - 1)
#define ULLONG_MAX 0xffffffffffffffffull
#define _I8_MIN (-127 - 1)
#define _I8_MAX 127
#define _UI8_MAX 0xff
#define _I16_MIN (-32767 - 1)
#define _I16_MAX 32767
#define _UI16_MAX 0xffff
#define _I32_MIN (-2147483647 - 1)
#define _I32_MAX 2147483647
#define _UI32_MAX 0xffffffff
#define _I64_MIN (-0x7fffffffffffffffll - 1)
#define _I64_MAX 0x7fffffffffffffffll
#define _UI64_MAX 0xffffffffffffffffull

#endif
