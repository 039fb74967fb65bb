// The library's own implementations of preset C run-time rows for names
// that msvcrt.dll may not export. They work over msvcrt.dll, so compiled
// programs still share its heap, streams and errno. Compiled code has an
// 8-byte long double, so the long-double functions take and return doubles.
#include <windows.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>
#include <wchar.h>
#include "runtime/native_binding.h"

// Supplies substitute C run-time functions and hands out their addresses by row number.
// crt_fallback_address searches an array that the preprocessor builds from
// runtime/native_table.inc, where a CRT_OWN row pairs its number with a function defined here. The
// maths functions forward to the math library, while the status functions and the error count look
// up an msvcrt.dll export through this helper when they are called. The helper finds the DLL if
// the process has already loaded it, without loading it or taking a reference, and returns NULL
// when the module or the export is absent, so its callers test the result first.
static void *crt_export(const char *name)
{
    HMODULE crt = GetModuleHandleA("msvcrt.dll");
    return crt ? (void *)GetProcAddress(crt, name) : NULL;
}

// ---------------------------------------------------------------------------
// Fatal parameter error: ends the process the way the C run time does.
static void fallback__invoke_watson(const wchar_t *expr, const wchar_t *func, const wchar_t *file,
                                    unsigned int line, uintptr_t reserved)
{
    (void)expr, (void)func, (void)file, (void)line, (void)reserved;
    // TerminateProcess ends the process at once, without running exit handlers or DLL detach
    // routines.
    TerminateProcess(GetCurrentProcess(), 0xC0000417); // STATUS_INVALID_CRUNTIME_PARAMETER
}

// Address of the number of system error messages.
static int *fallback___sys_nerr(void)
{
    // Static storage keeps this zero alive after the return, so without the export the caller
    // still gets a valid address and reads a count of 0.
    static int none;
    // The export is a variable, so the looked-up address is itself the pointer to return and is
    // not called.
    int *count = (int *)crt_export("_sys_nerr");
    return count ? count : &none;
}

// ---------------------------------------------------------------------------
// File status with 64-bit times and a 32-bit size, made from msvcrt.dll's
// 64-bit form.
struct CrtStat64 {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    // st_rdev ends at offset 20, so the 8-byte alignment leaves a 4-byte gap and puts the size at
    // 24. The attribute fixes this whatever alignment the target gives long long inside a struct.
    long long st_size __attribute__((aligned(8)));
    long long time_access __attribute__((aligned(8)));
    long long time_modify __attribute__((aligned(8)));
    long long time_change __attribute__((aligned(8)));
};
static_assert(offsetof(CrtStat64, st_rdev) == 16 && offsetof(CrtStat64, st_size) == 24 &&
                  offsetof(CrtStat64, time_access) == 32 && sizeof(CrtStat64) == 56,
              "layout of the 64-bit status record");

struct CrtStat64i32 {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    // A 4-byte size fills offsets 20 to 23, exactly the gap in CrtStat64, so the times start at 24
    // and the record is 48 bytes instead of 56.
    long st_size;
    long long time_access __attribute__((aligned(8)));
    long long time_modify __attribute__((aligned(8)));
    long long time_change __attribute__((aligned(8)));
};
static_assert(offsetof(CrtStat64i32, st_size) == 20 && offsetof(CrtStat64i32, time_access) == 24 &&
                  sizeof(CrtStat64i32) == 48,
              "layout of the status record with a 32-bit size");

// Copies a 64-bit status into the 32-bit-size form; a size that does not fit
// fails with EOVERFLOW.
static int narrow_status(int result, const CrtStat64 *wide, CrtStat64i32 *out)
{
    // On failure the wide record may never have been filled, so the result and errno pass through
    // and neither record is touched.
    if (result != 0)
        return result;
    // The largest size that fits is 2147483647; a file of 2147483648 bytes returns -1 and leaves
    // out unwritten. The test must precede the cast below, which would otherwise lose the high
    // bits.
    if (wide->st_size > LONG_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    out->st_dev = wide->st_dev;
    out->st_ino = wide->st_ino;
    out->st_mode = wide->st_mode;
    out->st_nlink = wide->st_nlink;
    out->st_uid = wide->st_uid;
    out->st_gid = wide->st_gid;
    out->st_rdev = wide->st_rdev;
    out->st_size = (long)wide->st_size;
    out->time_access = wide->time_access;
    out->time_modify = wide->time_modify;
    out->time_change = wide->time_change;
    return 0;
}

// A routine the C runtime does not export fails with ENOSYS.
static int missing_export(void)
{
    errno = ENOSYS;
    return -1;
}

static int fallback__fstat64i32(int fd, CrtStat64i32 *out)
{
    typedef int (*Fn)(int, CrtStat64 *);
    Fn fn = (Fn)crt_export("_fstat64");
    if (!fn)
        return missing_export();
    CrtStat64 wide;
    // The call to fn finishes before narrow_status starts, and the second argument is just an
    // address, so the order in which the arguments are evaluated does not matter.
    return narrow_status(fn(fd, &wide), &wide, out);
}

static int fallback__stat64i32(const char *path, CrtStat64i32 *out)
{
    typedef int (*Fn)(const char *, CrtStat64 *);
    Fn fn = (Fn)crt_export("_stat64");
    if (!fn)
        return missing_export();
    CrtStat64 wide;
    return narrow_status(fn(path, &wide), &wide, out);
}

static int fallback__wstat64i32(const wchar_t *path, CrtStat64i32 *out)
{
    typedef int (*Fn)(const wchar_t *, CrtStat64 *);
    Fn fn = (Fn)crt_export("_wstat64");
    if (!fn)
        return missing_export();
    CrtStat64 wide;
    return narrow_status(fn(path, &wide), &wide, out);
}

// ---------------------------------------------------------------------------
// Variable arguments: a va_list is a plain pointer on x86.
static void fallback__vacopy(va_list *dest, va_list src)
{
    va_copy(*dest, src);
}

// ---------------------------------------------------------------------------
// C99 long-double mathematics (long double is double in compiled code).
static double fallback_acoshl(double x) { return acosh(x); }
static double fallback_asinhl(double x) { return asinh(x); }
static double fallback_atanhl(double x) { return atanh(x); }
static double fallback_cbrtl(double x) { return cbrt(x); }
static double fallback_erfl(double x) { return erf(x); }
static double fallback_erfcl(double x) { return erfc(x); }
static double fallback_exp2l(double x) { return exp2(x); }
static double fallback_expm1l(double x) { return expm1(x); }
static double fallback_fdiml(double x, double y) { return fdim(x, y); }
static double fallback_fmal(double x, double y, double z) { return fma(x, y, z); }
static double fallback_fmaxl(double x, double y) { return fmax(x, y); }
static double fallback_fminl(double x, double y) { return fmin(x, y); }
static int fallback_ilogbl(double x) { return ilogb(x); }
static double fallback_lgammal(double x) { return lgamma(x); }
static long long fallback_llrintl(double x) { return llrint(x); }
static long long fallback_llroundl(double x) { return llround(x); }
static double fallback_log1pl(double x) { return log1p(x); }
static double fallback_log2l(double x) { return log2(x); }
static long fallback_lrintl(double x) { return lrint(x); }
static long fallback_lroundl(double x) { return lround(x); }
// A null tag is replaced because nan reads its argument as a string.
static double fallback_nanl(const char *tag) { return nan(tag ? tag : ""); }
static double fallback_nearbyintl(double x) { return nearbyint(x); }
static double fallback_remainderl(double x, double y) { return remainder(x, y); }
static double fallback_remquol(double x, double y, int *quo) { return remquo(x, y, quo); }
static double fallback_rintl(double x) { return rint(x); }
static double fallback_roundl(double x) { return round(x); }
// Works in float throughout, unlike the long-double entries around it, because the f suffix names
// the single-precision function.
static float fallback_roundf(float x) { return roundf(x); }
static double fallback_tgammal(double x) { return tgamma(x); }
static double fallback_truncl(double x) { return trunc(x); }
static double fallback_round(double x) { return round(x); }
static float fallback_fabsf(float x) { return fabsf(x); }

// Floating-point classes of the C run time.
enum { CRT_DENORM = -2, CRT_FINITE = -1, CRT_ZERO = 0, CRT_INFCODE = 1, CRT_NANCODE = 2 };

// Translates the compiler's fpclassify values, whose numbering belongs to the headers used here,
// into the codes callers expect. Normal numbers take the default branch: 1.5 gives -1, 0.0 gives 0
// and an infinity gives 1.
static short class_code(int fp_class)
{
    switch (fp_class) {
    case FP_NAN: return CRT_NANCODE;
    case FP_INFINITE: return CRT_INFCODE;
    case FP_ZERO: return CRT_ZERO;
    case FP_SUBNORMAL: return CRT_DENORM;
    default: return CRT_FINITE;
    }
}

static short fallback__dtest(double *x) { return class_code(fpclassify(*x)); }
static short fallback__ldtest(double *x) { return class_code(fpclassify(*x)); }
// Classifies the value as a float without widening it. 1e-40f is subnormal as a float and gives
// -2, but converted to double it would be a normal number and give -1.
static short fallback__fdtest(float *x) { return class_code(fpclassify(*x)); }

// ---------------------------------------------------------------------------
struct CrtLldiv {
    // The quotient comes first, as in the standard lldiv_t on this platform, since compiled
    // callers read the returned record by position.
    long long quot;
    long long rem;
};

static CrtLldiv fallback_lldiv(long long numer, long long denom)
{
    CrtLldiv r;
    // Division truncates toward zero and the remainder takes the sign of numer: -7 by 2 gives quot
    // -3 and rem -1, so quot * denom + rem equals numer. denom must not be zero.
    r.quot = numer / denom;
    r.rem = numer % denom;
    return r;
}

// ---------------------------------------------------------------------------
// Row -> implementation, for the CRT_OWN rows of the list.
#define QV_FALLBACK_LIB(row, addr)
// Kinds other than CRT_OWN expand to nothing, so their rows add no array element. A new kind in
// the table needs a macro here too, or its rows will not compile.
#define QV_FALLBACK_LIB_PENDING(row, addr)
#define QV_FALLBACK_LIB_EXPORT(row, addr)
#define QV_FALLBACK_CRT(row, addr)
// The trailing comma belongs to the element, which lets rows that expand to nothing sit between
// the others.
#define QV_FALLBACK_CRT_OWN(row, addr) { row, (void *)&addr },
#define QV_FALLBACK_CRT_ALIAS(row, addr)
#define QV_FALLBACK_CRT_BYNAME(row, addr)

struct CrtFallback {
    int row;
    void *addr;
};

static const CrtFallback fallbacks[] = {
#define QV_ROW(row, name, dll, kind, addr) QV_FALLBACK_##kind(row, addr)
#include "runtime/native_table.inc"
};

// Scans linearly and returns the first match, so if a row number were repeated the earlier entry
// would win.
void *crt_fallback_address(int row)
{
    for (size_t i = 0; i < sizeof fallbacks / sizeof fallbacks[0]; i++)
        if (fallbacks[i].row == row)
            return fallbacks[i].addr;
    // NULL tells the caller that the row has no implementation here.
    return NULL;
}
