/* wchar.h - wide strings and multibyte conversions.
 *
 * wchar_t is the compiler's 2-byte keyword type. The run time's swprintf
 * and vswprintf have no count parameter; _snwprintf is the counted form.
 * The wmem functions and wcsnlen have no rows: they are bodies here.
 */
#ifndef _INC_WCHAR
#define _INC_WCHAR

#include <crtdefs.h>
#include <stdio.h>
#include <wctype.h>

#ifndef _MBSTATE_T_DEFINED
#define _MBSTATE_T_DEFINED
typedef int mbstate_t;
#endif

#ifndef WCHAR_MIN
#define WCHAR_MIN 0
#define WCHAR_MAX 0xffff
#endif
#ifndef WEOF
#define WEOF ((wint_t)0xFFFF)
#endif

wchar_t *wcscat(wchar_t *, const wchar_t *);
wchar_t *wcschr(const wchar_t *, wchar_t);
int wcscmp(const wchar_t *, const wchar_t *);
wchar_t *wcscpy(wchar_t *, const wchar_t *);
size_t wcscspn(const wchar_t *, const wchar_t *);
size_t wcslen(const wchar_t *);
wchar_t *wcsncat(wchar_t *, const wchar_t *, size_t);
int wcsncmp(const wchar_t *, const wchar_t *, size_t);
wchar_t *wcsncpy(wchar_t *, const wchar_t *, size_t);
wchar_t *wcspbrk(const wchar_t *, const wchar_t *);
wchar_t *wcsrchr(const wchar_t *, wchar_t);
size_t wcsspn(const wchar_t *, const wchar_t *);
wchar_t *wcsstr(const wchar_t *, const wchar_t *);
/* The two-argument form leaves the run time to remember the scan position, so later calls pass
   NULL, and it writes terminators into the string being split. */
wchar_t *wcstok(wchar_t *, const wchar_t *);
wchar_t *_wcsdup(const wchar_t *);
int _wcsicmp(const wchar_t *, const wchar_t *);
int _wcsnicmp(const wchar_t *, const wchar_t *, size_t);
wchar_t *_wcsnset(wchar_t *, wchar_t, size_t);
wchar_t *_wcsrev(wchar_t *);
wchar_t *_wcsset(wchar_t *, wchar_t);
wchar_t *_wcslwr(wchar_t *);
wchar_t *_wcsupr(wchar_t *);
size_t wcsxfrm(wchar_t *, const wchar_t *, size_t);
int wcscoll(const wchar_t *, const wchar_t *);
int _wcsicoll(const wchar_t *, const wchar_t *);
int _wcsncoll(const wchar_t *, const wchar_t *, size_t);
int _wcsnicoll(const wchar_t *, const wchar_t *, size_t);
int swprintf_s(wchar_t *, size_t, const wchar_t *, ...);
int swprintf(wchar_t *, const wchar_t *, ...);
int vswprintf(wchar_t *, const wchar_t *, va_list);
wint_t btowc(int);
size_t mbrlen(const char *, size_t, mbstate_t *);
size_t mbrtowc(wchar_t *, const char *, size_t, mbstate_t *);
size_t mbsrtowcs(wchar_t *, const char **, size_t, mbstate_t *);
size_t wcrtomb(char *, wchar_t, mbstate_t *);
size_t wcsrtombs(char *, const wchar_t **, size_t, mbstate_t *);
int wctob(wint_t);
errno_t wmemcpy_s(wchar_t *, rsize_t, const wchar_t *, rsize_t);
int64 _wcstoi64(const wchar_t *, wchar_t **, int);
unsigned int64 _wcstoui64(const wchar_t *, wchar_t **, int);
wchar_t *wcsdup(const wchar_t *);
int wcsicmp(const wchar_t *, const wchar_t *);
int wcsnicmp(const wchar_t *, const wchar_t *, size_t);
wchar_t *wcsnset(wchar_t *, wchar_t, size_t);
wchar_t *wcsrev(wchar_t *);
wchar_t *wcsset(wchar_t *, wchar_t);
wchar_t *wcslwr(wchar_t *);
wchar_t *wcsupr(wchar_t *);
int wcsicoll(const wchar_t *, const wchar_t *);

/* The bound is tested before the read, so an unterminated buffer of n characters is not read past
   its end. With "abc" the result is 3 for n = 8 and 2 for n = 2. */
size_t wcsnlen(const wchar_t *s, size_t n)
{
    size_t i = 0;
    while (i < n && s[i])
        i++;
    return i;
}

/* Counts are in characters, not bytes, and zeros do not stop the copy. It runs upwards, so ranges
   that may overlap belong in wmemmove. */
wchar_t *wmemcpy(wchar_t *d, const wchar_t *s, size_t n)
{
    for (size_t i = 0; i < n; i++)
        d[i] = s[i];
    return d;
}

wchar_t *wmemmove(wchar_t *d, const wchar_t *s, size_t n)
{
    /* The direction keeps source characters from being overwritten before they are read. With s at
       index 0, d at 1 and n = 3, the downward loop moves 2 to 3, 1 to 2 and 0 to 1. */
    if (d < s) {
        for (size_t i = 0; i < n; i++)
            d[i] = s[i];
    } else {
        /* Counting from n down to 1 and indexing with i - 1 means the unsigned i need not go below
           zero; n = 0 skips the loop. */
        for (size_t i = n; i > 0; i--)
            d[i - 1] = s[i - 1];
    }
    return d;
}

wchar_t *wmemset(wchar_t *d, wchar_t c, size_t n)
{
    for (size_t i = 0; i < n; i++)
        d[i] = c;
    return d;
}

/* Zeros are compared like other characters, and the first difference decides the sign. Equal
   ranges, and n = 0, give 0. */
int wmemcmp(const wchar_t *a, const wchar_t *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

/* Unlike wcschr it does not stop at a terminator, so it can search binary data. The cast drops
   const to match the return type. */
wchar_t *wmemchr(const wchar_t *s, wchar_t c, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (s[i] == c)
            return (wchar_t *)(s + i);
    return NULL;
}

#endif
