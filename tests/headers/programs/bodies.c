/* The standard names the headers give bodies (no native row of their own)
 * and the run-time traps: each result printed, compared with the cross
 * gcc's build of the same file. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>
#include <ctype.h>
#include <math.h>
#include <errno.h>
#include <time.h>
#include <setjmp.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <limits.h>
#include <float.h>
#include <stdint.h>

/* Filled by setjmp in main and read by jump_back, which must run while main is still active. */
static jmp_buf jump;

static void jump_back(int v)
{
    longjmp(jump, v);
}

/* Arguments alternate int and double by position, starting with int; each double is truncated
   before adding. sum(4, 1, 2.5, 3, 4.75) gives 1 + 2 + 3 + 4 = 10. */
static int sum(int n, ...)
{
    va_list ap;
    int s = 0;
    va_start(ap, n);
    for (int i = 0; i < n; i++)
        s += i % 2 ? (int)va_arg(ap, double) : va_arg(ap, int);
    va_end(ap);
    return s;
}

int main(void)
{
    char buf[8];
    /* The full text "12345-abcdef" has 12 characters, so n is 12, while buf holds only "12345-a"
       and the terminator. */
    int n = snprintf(buf, sizeof buf, "%d-%s", 12345, "abcdef");
    printf("snprintf %d [%s]\n", n, buf);
    n = snprintf(buf, sizeof buf, "%s", "ab");
    printf("snprintf %d [%s]\n", n, buf);
    /* With size 0 nothing is written and only the length, 7, is returned. */
    printf("snprintf null %d\n", snprintf(NULL, 0, "%d", 1234567));
    printf("isblank %d %d %d\n", isblank(' ') != 0, isblank('\t') != 0, isblank('x') != 0);
    printf("iswblank %d %d\n", iswblank(L' ') != 0, iswblank(L'a') != 0);
    div_t d = div(-17, 5);
    ldiv_t ld = ldiv(17L, -5L);
    /* Division truncates toward zero and the remainder takes the dividend's sign: -3 and -2, then
       -3 and 2. */
    printf("div %d %d %ld %ld\n", d.quot, d.rem, ld.quot, ld.rem);
    /* This is -(2^53 + 1), which a double cannot hold, so a conversion passing through double
       would print "bad". */
    long long big = strtoll("-9007199254740993", NULL, 10);
    printf("strtoll %s\n", big == -9007199254740993ll ? "ok" : "bad");
    printf("atoll %s llabs %s\n", atoll("123456789012") == 123456789012ll ? "ok" : "bad",
           llabs(-5000000000ll) == 5000000000ll ? "ok" : "bad");
    printf("strtoull %s\n", strtoull("18446744073709551615", NULL, 10) == 18446744073709551615ull ? "ok" : "bad");
    printf("strnlen %u %u\n", (unsigned)strnlen("hello", 3), (unsigned)strnlen("hi", 10));
    wchar_t *w = (wchar_t *)malloc(6 * sizeof(wchar_t));
    wchar_t *v = (wchar_t *)malloc(6 * sizeof(wchar_t));
    wmemset(w, L'x', 5);
    w[5] = 0;
    /* Six elements, so the terminator is copied too and wcslen(v) below stays in bounds. */
    wmemcpy(v, w, 6);
    /* Source and destination overlap, which wmemmove allows and wmemcpy does not. */
    wmemmove(v + 1, v, 3);
    v[0] = L'a';
    /* w is "xxxxx" and v is "axxxx": the comparison is positive, the search hits the first
       element, and the lengths are 3 (capped) and 5. */
    printf("wmem %d %d %u %d\n", wmemcmp(w, v, 5) > 0, wmemchr(v, L'a', 5) == v, (unsigned)wcsnlen(v, 3),
           (int)wcslen(v));
    free(w);
    free(v);
    /* lround takes halves away from zero, so 2.5 gives 3. */
    printf("math %.3f %.3f %.3f %.3f %.3f %.3f %ld\n", trunc(-2.7), fmin(1.5, -2.0), fmax(1.5, -2.0),
           cbrt(27.0), log2(8.0), exp2(3.0), lround(2.5));
    printf("huge %d %d\n", HUGE_VAL > DBL_MAX, isnan(NAN) != 0);
    /* Library calls do not clear errno on success, so a stale value is removed first. */
    errno = 0;
    FILE *f = fopen("no such file.txt", "r");
    printf("errno %d %d\n", f == NULL, errno == ENOENT);
    /* 365 days after the epoch is 1 January 1971: tm_year 71, tm_yday 0. */
    time_t t = 86400 * 365;
    struct tm *g = gmtime(&t);
    printf("time %d %d %d\n", (int)sizeof t, g->tm_year, g->tm_yday);
    struct tm lt;
    printf("localtime_s %d\n", localtime_s(&lt, &t) == 0);
    struct stat st;
    printf("stat %d\n", stat("no such file.txt", &st));
    /* Returns twice: 0 at first, then 7 through jump_back, which skips the branch and reaches the
       printf. */
    int r = setjmp(jump);
    if (r == 0)
        jump_back(7);
    printf("setjmp %d\n", r);
    printf("stdarg %d\n", sum(4, 1, 2.5, 3, 4.75));
    printf("limits %d %d %lld %u\n", CHAR_MIN, INT_MAX, LLONG_MAX, (unsigned)SIZE_MAX);
    printf("MB_CUR_MAX %d\n", (int)MB_CUR_MAX);
    fprintf(stdout, "%s\n", "streams");
    fflush(stdout);
    return 0;
}
