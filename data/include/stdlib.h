/* stdlib.h - conversions, memory, sorting, the environment and ending.
 *
 * exit, abort and _exit end the whole process, host included. atexit and
 * _onexit register with the process: the functions run when the process
 * ends, after the program's image may be gone, so a program run in memory
 * must not register its own functions there. MB_CUR_MAX asks the locale
 * for a lead byte. div, ldiv and the long long names without rows are
 * bodies here.
 */
#ifndef _INC_STDLIB
#define _INC_STDLIB

#include <crtdefs.h>

/* Declares the general run-time services: number and text conversion, allocation, environment,
   paths, random numbers and process ending. Most entries are plain declarations; the bodies near
   the end either compute a result directly, as div and llabs do, or forward a standard long long
   name to the run time's _atoi64, _strtoi64 or _strtoui64. Many functions come in families, where
   _l adds an explicit locale and _s adds a buffer size and an errno_t result. search.h is included
   last, so its declarations come along with this header. */
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#define RAND_MAX 0x7fff
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
#define _MAX_ENV 32767
/* The first three values choose where run-time error messages go when given to _set_error_mode;
   _REPORT_ERRMODE asks for the current setting without changing it. */
#define _OUT_TO_DEFAULT 0
#define _OUT_TO_STDERR 1
#define _OUT_TO_MSGBOX 2
#define _REPORT_ERRMODE 3

typedef struct _div_t {
    int quot;
    int rem;
} div_t;
typedef struct _ldiv_t {
    long quot;
    long rem;
} ldiv_t;
typedef struct _lldiv_t {
    int64 quot;
    int64 rem;
} lldiv_t;
/* Ten raw bytes hold an x87 extended value, which the struct carries as storage only. The wrapper
   structs also make the output pointers of _atoldbl_l, _atodbl_l and _atoflt_l distinct types, so
   mixing them up is a type error. */
typedef struct {
    unsigned char ld[10];
} _LDOUBLE;
typedef struct {
    double x;
} _CRT_DOUBLE;
typedef struct {
    float f;
} _CRT_FLOAT;
/* Functions registered through _onexit return int, whereas those given to atexit return nothing,
   so the two pointer types are not interchangeable. */
typedef int (*_onexit_t)(void);

/* The chosen argument is evaluated twice, so arguments must have no side effects: with i = 5,
   __max(i++, 3) compares 5, yields 6 and leaves i at 7. */
#define __max(a, b) (((a) > (b)) ? (a) : (b))
#define __min(a, b) (((a) < (b)) ? (a) : (b))

void *malloc(size_t);
void free(void *);
void *calloc(size_t, size_t);
void *realloc(void *, size_t);

int *__sys_nerr(void);
/* Dereferences the returned pointer on each use, so the name reads like an ordinary int variable. */
#define _sys_nerr (*__sys_nerr())
/* Declared as a function just to obtain the symbol's address; the macro below reinterprets that
   address as an array of char pointers. The macro must come after this declaration, or it would
   rewrite it. */
void _sys_errlist(void);
#define _sys_errlist ((char **)&_sys_errlist)

void exit(int);
void abort(void);
void _exit(int);
int system(const char *);
wchar_t *_itow(int, wchar_t *, int);
wchar_t *_ltow(long, wchar_t *, int);
wchar_t *_ultow(unsigned long, wchar_t *, int);
double wcstod(const wchar_t *, wchar_t **);
long wcstol(const wchar_t *, wchar_t **, int);
unsigned long wcstoul(const wchar_t *, wchar_t **, int);
wchar_t *_wgetenv(const wchar_t *);
int _wtoi(const wchar_t *);
double _wtof(const wchar_t *);
long _wtol(const wchar_t *);
wchar_t *_i64tow(int64, wchar_t *, int);
wchar_t *_ui64tow(unsigned int64, wchar_t *, int);
int64 _wtoi64(const wchar_t *);
wchar_t *_wfullpath(wchar_t *, const wchar_t *, size_t);
void _wmakepath(wchar_t *, const wchar_t *, const wchar_t *, const wchar_t *, const wchar_t *);
void _wperror(const wchar_t *);
int _wputenv(const wchar_t *);
void _wsearchenv(const wchar_t *, const wchar_t *, wchar_t *);
void _wsplitpath(const wchar_t *, wchar_t *, wchar_t *, wchar_t *, wchar_t *);
int abs(int);
long labs(long);
double atof(const char *);
double _atof_l(const char *, _locale_t);
int64 _abs64(int64);
int atexit(void (*)(void));
int atoi(const char *);
int _atoi_l(const char *, _locale_t);
long atol(const char *);
long _atol_l(const char *, _locale_t);
char *getenv(const char *);
errno_t getenv_s(size_t *, char *, size_t, const char *);
errno_t _itoa_s(int, char *, size_t, int);
char *_itoa(int, char *, int);
errno_t _i64toa_s(int64, char *, size_t, int);
char *_i64toa(int64, char *, int);
errno_t _ui64toa_s(unsigned int64, char *, size_t, int);
char *_ui64toa(unsigned int64, char *, int);
int64 _atoi64(const char *);
int64 _atoi64_l(const char *, _locale_t);
int64 _strtoi64(const char *, char **, int);
int64 _strtoi64_l(const char *, char **, int, _locale_t);
unsigned int64 _strtoui64(const char *, char **, int);
unsigned int64 _strtoui64_l(const char *, char **, int, _locale_t);
lldiv_t lldiv(int64, int64);
errno_t _ltoa_s(long, char *, size_t, int);
char *_ltoa(long, char *, int);
int mblen(const char *, size_t);
int _mblen_l(const char *, size_t, _locale_t);
size_t _mbstrlen(const char *);
size_t _mbstrlen_l(const char *, _locale_t);
size_t _mbstrnlen(const char *, size_t);
size_t _mbstrnlen_l(const char *, size_t, _locale_t);
int mbtowc(wchar_t *, const char *, size_t);
int _mbtowc_l(wchar_t *, const char *, size_t, _locale_t);
errno_t mbstowcs_s(size_t *, wchar_t *, size_t, const char *, size_t);
size_t mbstowcs(wchar_t *, const char *, size_t);
errno_t _mbstowcs_s_l(size_t *, wchar_t *, size_t, const char *, size_t, _locale_t);
size_t _mbstowcs_l(wchar_t *, const char *, size_t, _locale_t);
int rand(void);
int _set_error_mode(int);
void srand(unsigned int);
double strtod(const char *, char **);
double _strtod_l(const char *, char **, _locale_t);
long strtol(const char *, char **, int);
long _strtol_l(const char *, char **, int, _locale_t);
unsigned long strtoul(const char *, char **, int);
unsigned long _strtoul_l(const char *, char **, int, _locale_t);
errno_t _ultoa_s(unsigned long, char *, size_t, int);
char *_ultoa(unsigned long, char *, int);
int wctomb(char *, wchar_t);
int _wctomb_l(char *, wchar_t, _locale_t);
errno_t wctomb_s(int *, char *, rsize_t, wchar_t);
errno_t _wctomb_s_l(int *, char *, size_t, wchar_t, _locale_t);
errno_t wcstombs_s(size_t *, char *, size_t, const wchar_t *, size_t);
size_t wcstombs(char *, const wchar_t *, size_t);
errno_t _wcstombs_s_l(size_t *, char *, size_t, const wchar_t *, size_t, _locale_t);
size_t _wcstombs_l(char *, const wchar_t *, size_t, _locale_t);
char *_fullpath(char *, const char *, size_t);
char *_ecvt(double, int, int *, int *);
char *_fcvt(double, int, int *, int *);
char *_gcvt(double, int, char *);
int _atodbl_l(_CRT_DOUBLE *, char *, _locale_t);
int _atoldbl_l(_LDOUBLE *, char *, _locale_t);
int _atoflt_l(_CRT_FLOAT *, const char *, _locale_t);
unsigned long _lrotl(unsigned long, int);
unsigned long _lrotr(unsigned long, int);
errno_t _makepath_s(char *, size_t, const char *, const char *, const char *, const char *);
void _makepath(char *, const char *, const char *, const char *, const char *);
_onexit_t _onexit(_onexit_t);
int _putenv(const char *);
errno_t _putenv_s(const char *, const char *);
unsigned int _rotl(unsigned int, int);
unsigned int64 _rotl64(unsigned int64, int);
unsigned int _rotr(unsigned int, int);
unsigned int64 _rotr64(unsigned int64, int);
errno_t _searchenv_s(const char *, const char *, char *, size_t);
void _searchenv(const char *, const char *, char *);
void _splitpath(const char *, char *, char *, char *, char *);
errno_t _splitpath_s(const char *, char *, size_t, char *, size_t, char *, size_t, char *, size_t);
void _swab(char *, char *, int);
void _seterrormode(int);
void _beep(unsigned int, unsigned int);
void _sleep(unsigned long);
int _resetstkoflw(void);
char *itoa(int, char *, int);
int putenv(const char *);
char *ltoa(long, char *, int);
char *ultoa(unsigned long, char *, int);
_onexit_t onexit(_onexit_t);
void swab(char *, char *, int);

int isleadbyte(int);
/* Tries the byte values 0x80 to 0xff and stops at the first lead byte, giving 2 for a double-byte
   character set and 1 otherwise. Nothing is cached, so a later change of locale is seen on the
   next call. */
int ___mb_cur_max_func(void)
{
    for (int c = 0x80; c < 0x100; c++)
        if (isleadbyte(c))
            return 2;
    return 1;
}
/* Because this is a call of up to 128 tests, it cannot size a static array, and a loop is better
   off reading it once beforehand. */
#define MB_CUR_MAX (___mb_cur_max_func())

/* Division truncates toward zero and the remainder takes the sign of a, so -7 and 2 give -3 and
   -1, and quot * b + rem equals a again. b must not be 0, and the least int divided by -1 has no
   representable quotient. */
div_t div(int a, int b)
{
    div_t r;
    r.quot = a / b;
    r.rem = a % b;
    return r;
}

/* Follows the same rules and preconditions as div, but with long operands and its own result
   struct. */
ldiv_t ldiv(long a, long b)
{
    ldiv_t r;
    r.quot = a / b;
    r.rem = a % b;
    return r;
}

/* The least int64 value has no positive counterpart, so callers must keep it out. */
int64 llabs(int64 v)
{
    return v < 0 ? -v : v;
}

/* Text without a leading number gives 0, just like the text 0; use strtoll when the two must be
   told apart. */
int64 atoll(const char *s)
{
    return _atoi64(s);
}

/* end, when given, receives the first character not used: 12ab in base 10 gives 12 and leaves end
   at the a. If end equals s, nothing was converted. */
int64 strtoll(const char *s, char **end, int base)
{
    return _strtoi64(s, end, base);
}

unsigned int64 strtoull(const char *s, char **end, int base)
{
    return _strtoui64(s, end, base);
}

/* Parsing and the end pointer are those of strtod; the value is rounded to double first and then
   narrowed to float. */
float strtof(const char *s, char **end)
{
    return (float)strtod(s, end);
}

#include <search.h>

#endif
