/* time.h - calendar time and processor time.
 *
 * time_t is 32 bits, the time of the unsuffixed run time functions; the
 * ..64 functions take __time64_t. localtime_s has no export in every run
 * time: it is a body here.
 */
#ifndef _INC_TIME
#define _INC_TIME

#include <crtdefs.h>

#ifndef _CLOCK_T_DEFINED
#define _CLOCK_T_DEFINED
/* Declares the clock, the calendar conversions and the text formatting of times. Time values come
   from time or mktime, are split into struct tm by the gmtime and localtime families, and go on to
   strftime or asctime. localtime_s joins the two widths by passing a 32-bit time to a 64-bit
   function. */
typedef long clock_t;
#endif
#define CLOCKS_PER_SEC 1000
#define CLK_TCK CLOCKS_PER_SEC

#ifndef _TM_DEFINED
#define _TM_DEFINED
/* tm_mon counts from 0 and tm_year from 1900, so March 2024 is stored as 2 and 124. */
struct tm {
    int tm_sec;
    int tm_min;
    int tm_hour;
    int tm_mday;
    int tm_mon;
    int tm_year;
    int tm_wday;
    int tm_yday;
    int tm_isdst;
};
#endif

char *asctime(const struct tm *);
char *ctime(const time_t *);
char *_ctime64(const __time64_t *);
clock_t clock(void);
double difftime(time_t, time_t);
__time32_t _time32(__time32_t *);
__time32_t _mktime32(struct tm *);
struct tm *_localtime32(const __time32_t *);
struct tm *_gmtime32(const __time32_t *);
double _difftime32(__time32_t, __time32_t);
__time64_t _time64(__time64_t *);
__time64_t _mktime64(struct tm *);
struct tm *_localtime64(const __time64_t *);
errno_t _localtime64_s(struct tm *, const __time64_t *);
struct tm *_gmtime64(const __time64_t *);
double _difftime64(__time64_t, __time64_t);
struct tm *gmtime(const time_t *);
struct tm *localtime(const time_t *);
time_t mktime(struct tm *);
size_t strftime(char *, size_t, const char *, const struct tm *);
char *_strdate(char *);
char *_strtime(char *);
time_t time(time_t *);
void _tzset(void);
unsigned int _getsystime(struct tm *);
unsigned int _setsystime(struct tm *, unsigned int);
wchar_t *_wasctime(const struct tm *);
wchar_t *_wctime(const time_t *);
size_t wcsftime(wchar_t *, size_t, const wchar_t *, const struct tm *);
wchar_t *_wstrdate(wchar_t *);
wchar_t *_wstrtime(wchar_t *);
void tzset(void);

errno_t localtime_s(struct tm *out, const time_t *t)
{
    __time64_t wide;
    /* A null time returns 22 at once, leaving out untouched. */
    if (!t)
        return 22;
    /* Copied into a 64-bit variable because _localtime64_s reads eight bytes through its pointer,
       while t points at only four. */
    wide = *t;
    return _localtime64_s(out, &wide);
}

#endif
