/* float.h - floating-point limits and the control word (long double is a
 * double). */
#ifndef _INC_FLOAT
#define _INC_FLOAT

/* Gives the limits of the floating types, then the masks and calls that read or change the
   floating-point environment. The control functions take new bits and a mask, and only bits inside
   the mask change. */
#define FLT_RADIX 2
#define FLT_ROUNDS 1
#define FLT_DIG 6
/* This is 2 to the power -23, the gap between 1 and the next float; the 24 mantissa bits include
   the implied leading one. */
#define FLT_EPSILON 1.192092896e-07f
#define FLT_MANT_DIG 24
#define FLT_MAX 3.402823466e+38f
#define FLT_MAX_10_EXP 38
#define FLT_MAX_EXP 128
#define FLT_MIN 1.175494351e-38f
#define FLT_MIN_10_EXP (-37)
/* Exponent limits assume a mantissa from 0.5 up to 1, so FLT_MIN is 0.5 times 2 to the power -125. */
#define FLT_MIN_EXP (-125)
#define DBL_DIG 15
#define DBL_EPSILON 2.2204460492503131e-016
#define DBL_MANT_DIG 53
#define DBL_MAX 1.7976931348623158e+308
#define DBL_MAX_10_EXP 308
#define DBL_MAX_EXP 1024
#define DBL_MIN 2.2250738585072014e-308
#define DBL_MIN_10_EXP (-307)
#define DBL_MIN_EXP (-1021)
#define LDBL_DIG DBL_DIG
#define LDBL_EPSILON DBL_EPSILON
#define LDBL_MANT_DIG DBL_MANT_DIG
#define LDBL_MAX DBL_MAX
#define LDBL_MAX_10_EXP DBL_MAX_10_EXP
#define LDBL_MAX_EXP DBL_MAX_EXP
#define LDBL_MIN DBL_MIN
#define LDBL_MIN_10_EXP DBL_MIN_10_EXP
#define LDBL_MIN_EXP DBL_MIN_EXP
#define DECIMAL_DIG 17

/* The union of the six _EM_ bits below. A set bit masks its exception, so no trap is raised. */
#define _MCW_EM 0x0008001f
#define _MCW_IC 0x00040000
#define _MCW_RC 0x00000300
#define _MCW_PC 0x00030000
#define _EM_INVALID 0x00000010
#define _EM_DENORMAL 0x00080000
#define _EM_ZERODIVIDE 0x00000008
#define _EM_OVERFLOW 0x00000004
#define _EM_UNDERFLOW 0x00000002
#define _EM_INEXACT 0x00000001
#define _RC_NEAR 0x00000000
#define _RC_DOWN 0x00000100
#define _RC_UP 0x00000200
/* Equals _RC_DOWN and _RC_UP together, so compare the whole _MCW_RC field instead of testing one
   bit. */
#define _RC_CHOP 0x00000300
#define _PC_24 0x00020000
#define _PC_53 0x00010000
#define _PC_64 0x00000000
#define _FPCLASS_SNAN 0x0001
#define _FPCLASS_QNAN 0x0002
#define _FPCLASS_NINF 0x0004
#define _FPCLASS_NN 0x0008
#define _FPCLASS_ND 0x0010
#define _FPCLASS_NZ 0x0020
#define _FPCLASS_PZ 0x0040
#define _FPCLASS_PD 0x0080
#define _FPCLASS_PN 0x0100
#define _FPCLASS_PINF 0x0200

unsigned int _clearfp(void);
unsigned int _controlfp(unsigned int, unsigned int);
unsigned int _statusfp(void);
void _fpreset(void);
unsigned int _control87(unsigned int, unsigned int);
int *__fpecode(void);
#define _fpecode (*__fpecode())
double _copysign(double, double);
double _chgsign(double);
double _scalb(double, long);
double _logb(double);
double _nextafter(double, double);
int _finite(double);
int _isnan(double);
/* The result is a single _FPCLASS_ bit, so a test against 0x0204 catches either infinity. */
int _fpclass(double);
int _controlfp_s(unsigned int *, unsigned int, unsigned int);

#endif
