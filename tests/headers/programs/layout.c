/* Sizes and member offsets of the run time's structures, printed one per
 * line; built by the library and by the cross gcc with 32-bit time_t.
 * Left out on purpose: long double (a double here, 12 bytes in gcc) and
 * the size of struct lconv (the run time's has no wide members). */
#include <stdio.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/timeb.h>
#include <sys/utime.h>
#include <io.h>
#include <time.h>
#include <locale.h>
#include <direct.h>
#include <malloc.h>
#include <math.h>
#include <setjmp.h>
#include <wchar.h>
#include <signal.h>

#define SIZE(t) printf("%s %u\n", #t, (unsigned)sizeof(t))
#define AT(t, m) printf("%s.%s %u\n", #t, #m, (unsigned)offsetof(t, m))

int main(void)
{
    SIZE(FILE);
    SIZE(fpos_t);
    SIZE(size_t);
    SIZE(time_t);
    SIZE(__time64_t);
    SIZE(clock_t);
    SIZE(wint_t);
    SIZE(wctype_t);
    SIZE(mbstate_t);
    SIZE(sig_atomic_t);
    SIZE(jmp_buf);
    SIZE(div_t);
    SIZE(ldiv_t);
    SIZE(lldiv_t);
    SIZE(struct tm);
    AT(struct tm, tm_isdst);
    SIZE(struct _stat32);
    AT(struct _stat32, st_rdev);
    AT(struct _stat32, st_size);
    AT(struct _stat32, st_ctime);
    SIZE(struct _stati64);
    AT(struct _stati64, st_size);
    AT(struct _stati64, st_mtime);
    SIZE(struct _stat64i32);
    AT(struct _stat64i32, st_size);
    AT(struct _stat64i32, st_atime);
    AT(struct _stat64i32, st_ctime);
    SIZE(struct _stat64);
    AT(struct _stat64, st_size);
    AT(struct _stat64, st_ctime);
    SIZE(struct _stat);
    AT(struct _stat, st_mode);
    AT(struct _stat, st_mtime);
    SIZE(struct stat);
    SIZE(struct _timeb);
    AT(struct _timeb, millitm);
    AT(struct _timeb, dstflag);
    SIZE(struct __timeb64);
    AT(struct __timeb64, millitm);
    SIZE(struct _utimbuf);
    SIZE(struct _finddata_t);
    AT(struct _finddata_t, size);
    AT(struct _finddata_t, name);
    SIZE(struct _finddatai64_t);
    AT(struct _finddatai64_t, size);
    AT(struct _finddatai64_t, name);
    SIZE(struct _diskfree_t);
    SIZE(_HEAPINFO);
    SIZE(struct _exception);
    AT(struct _exception, arg1);
    AT(struct _exception, retval);
    SIZE(struct _complex);
    AT(struct lconv, int_frac_digits);
    AT(struct lconv, n_sign_posn);
    return 0;
}
