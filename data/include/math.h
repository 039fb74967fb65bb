/* math.h - mathematical functions.
 *
 * long double is a double: the ...l rows take and give 8-byte doubles, and
 * the C99 double functions without rows are bodies over them. HUGE_VAL,
 * INFINITY and NAN are built from their bits.
 */
#ifndef _INC_MATH
#define _INC_MATH

#include <crtdefs.h>
#include <float.h>

/* Offers the mathematical functions in double, float and long double forms, partly as run time
   calls and partly as one-line bodies that forward to another precision. Many C99 double names
   forward to the l functions, while the older functions forward the other way, from their f and l
   names to the double call. Forwarding between double and long double loses nothing, as both have
   the same format; the float bodies compute in double and round on return. */
struct _exception {
    int type;
    char *name;
    double arg1;
    double arg2;
    double retval;
};
struct _complex {
    double x;
    double y;
};

/* Values for the type member of _exception, telling _matherr what went wrong. */
#define _DOMAIN 1
#define _SING 2
#define _OVERFLOW 3
#define _UNDERFLOW 4
#define _TLOSS 5
#define _PLOSS 6

#define M_E 2.71828182845904523536
#define M_LOG2E 1.44269504088896340736
#define M_LOG10E 0.434294481903251827651
#define M_LN2 0.693147180559945309417
#define M_LN10 2.30258509299404568402
#define M_PI 3.14159265358979323846
#define M_PI_2 1.57079632679489661923
#define M_PI_4 0.785398163397448309616
#define M_1_PI 0.318309886183790671538
#define M_2_PI 0.636619772367581343076
#define M_2_SQRTPI 1.12837916709551257390
#define M_SQRT2 1.41421356237309504880
#define M_SQRT1_2 0.707106781186547524401

double fabs(double);
double pow(double, double);
double acos(double);
double asin(double);
double atan(double);
double atan2(double, double);
double ceil(double);
double cos(double);
double cosh(double);
double exp(double);
double floor(double);
double fmod(double, double);
/* The mantissa returned lies from 0.5 up to 1, with the exponent stored through the pointer: 8.0
   gives 0.5 and 4. Zero gives zero for both. */
double frexp(double, int *);
double ldexp(double, int);
double log(double);
double log10(double);
/* Both parts keep the sign of the argument: -3.75 returns -0.75 and stores -3.0. */
double modf(double, double *);
double sin(double);
double sinh(double);
double sqrt(double);
double tan(double);
double tanh(double);
double _cabs(struct _complex);
double _hypot(double, double);
double _j0(double);
double _j1(double);
double _jn(int, double);
/* A non-zero return tells the run time that the error is handled and that retval is the result to
   use. */
int _matherr(struct _exception *);
double _y0(double);
double _y1(double);
double _yn(int, double);
int _set_SSE2_enable(int);
long double acoshl(long double);
long double asinhl(long double);
long double atanhl(long double);
long double cbrtl(long double);
long double copysignl(long double, long double);
long double erfl(long double);
long double erfcl(long double);
long double exp2l(long double);
long double expm1l(long double);
long double fdiml(long double, long double);
long double fmal(long double, long double, long double);
long double fmaxl(long double, long double);
long double fminl(long double, long double);
int ilogbl(long double);
long double lgammal(long double);
int64 llrintl(long double);
int64 llroundl(long double);
long double log1pl(long double);
long double log2l(long double);
long double logbl(long double);
long lrintl(long double);
long lroundl(long double);
long double nanl(const char *);
long double nearbyintl(long double);
long double nextafterl(long double, long double);
long double nexttowardl(long double, long double);
long double remainderl(long double, long double);
long double remquol(long double, long double, int *);
long double rintl(long double);
long double roundl(long double);
float roundf(float);
long double scalblnl(long double, long);
long double scalbnl(long double, int);
long double tgammal(long double);
long double truncl(long double);
short _dtest(double *);
short _ldtest(long double *);
short _fdtest(float *);
double round(double);
float fabsf(float);

/* Expands to a function call, so it is not a constant expression; HUGE_VALF, INFINITY and NAN
   share this limit. */
#define HUGE_VAL (_huge_val())
#define HUGE_VALF ((float)HUGE_VAL)
#define HUGE_VALL HUGE_VAL
#define INFINITY HUGE_VALF
#define NAN ((float)_nan_val())
#define isnan(x) (_isnan(x) != 0)
#define isfinite(x) (_finite(x) != 0)
/* True for either infinity. The argument is evaluated a second time when it is not finite, so keep
   side effects out of it. */
#define isinf(x) (!_finite(x) && !_isnan(x))

double _huge_val(void)
{
    /* The union reinterprets the bits. Assigning the integer straight to a double would convert
       its value instead, giving about 9.2e18. */
    union { unsigned int64 bits; double d; } u;
    /* All eleven exponent bits set with a zero mantissa is positive infinity. */
    u.bits = 0x7ff0000000000000ull;
    return u.d;
}

double _nan_val(void)
{
    union { unsigned int64 bits; double d; } u;
    /* The exponent is again all ones, but the top mantissa bit is also set, which makes a quiet
       NaN; a zero mantissa would be infinity. */
    u.bits = 0x7ff8000000000000ull;
    return u.d;
}

double acosh(double x) { return acoshl(x); }
double asinh(double x) { return asinhl(x); }
double atanh(double x) { return atanhl(x); }
double cbrt(double x) { return cbrtl(x); }
double copysign(double x, double y) { return copysignl(x, y); }
double erf(double x) { return erfl(x); }
double erfc(double x) { return erfcl(x); }
double exp2(double x) { return exp2l(x); }
double expm1(double x) { return expm1l(x); }
double fdim(double x, double y) { return fdiml(x, y); }
/* Rounds once, after the addition, so the result can differ in the last bit from x * y + z. */
double fma(double x, double y, double z) { return fmal(x, y, z); }
/* When one argument is a NaN the other is returned, which a plain comparison would not ensure. */
double fmax(double x, double y) { return fmaxl(x, y); }
double fmin(double x, double y) { return fminl(x, y); }
int ilogb(double x) { return ilogbl(x); }
double lgamma(double x) { return lgammal(x); }
int64 llrint(double x) { return llrintl(x); }
int64 llround(double x) { return llroundl(x); }
double log1p(double x) { return log1pl(x); }
double log2(double x) { return log2l(x); }
double logb(double x) { return logbl(x); }
/* Follows the current rounding mode, so 2.5 gives 2 under the default; lround sends halves away
   from zero and gives 3. */
long lrint(double x) { return lrintl(x); }
long lround(double x) { return lroundl(x); }
double nan(const char *s) { return nanl(s); }
double nearbyint(double x) { return nearbyintl(x); }
double nextafter(double x, double y) { return nextafterl(x, y); }
/* Uses the nearest whole quotient, so the result can be negative: for 5 and 3 the quotient is 2
   and the result -1, where fmod gives 2. */
double remainder(double x, double y) { return remainderl(x, y); }
/* q receives the sign and at least the low three bits of the quotient, not necessarily all of it. */
double remquo(double x, double y, int *q) { return remquol(x, y, q); }
double rint(double x) { return rintl(x); }
double scalbn(double x, int n) { return scalbnl(x, n); }
double scalbln(double x, long n) { return scalblnl(x, n); }
double tgamma(double x) { return tgammal(x); }
/* Drops the fraction towards zero: -1.5 gives -1, where floor gives -2. */
double trunc(double x) { return truncl(x); }
double hypot(double x, double y) { return _hypot(x, y); }
float sqrtf(float x) { return (float)sqrt(x); }
float sinf(float x) { return (float)sin(x); }
float cosf(float x) { return (float)cos(x); }
float tanf(float x) { return (float)tan(x); }
float expf(float x) { return (float)exp(x); }
float logf(float x) { return (float)log(x); }
/* A result can be finite in double yet too large for float: 10 to the power 39 exceeds FLT_MAX and
   becomes infinity in the cast. */
float powf(float x, float y) { return (float)pow(x, y); }
float floorf(float x) { return (float)floor(x); }
float ceilf(float x) { return (float)ceil(x); }
float fmodf(float x, float y) { return (float)fmod(x, y); }
/* y comes first, and the signs of both arguments choose the quadrant: y 1 and x -1 give about
   2.356, not -0.785. */
float atan2f(float y, float x) { return (float)atan2(y, x); }
/* From here the l names call the double functions. Those are declarations above, not bodies, so
   the two forwarding directions do not form a loop; keep it so when adding a pair. */
long double fabsl(long double x) { return fabs(x); }
long double sqrtl(long double x) { return sqrt(x); }
long double powl(long double x, long double y) { return pow(x, y); }
long double floorl(long double x) { return floor(x); }
long double ceill(long double x) { return ceil(x); }
long double fmodl(long double x, long double y) { return fmod(x, y); }

#endif
