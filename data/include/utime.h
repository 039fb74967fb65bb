/* utime.h (sys/utime.h) - file times; utime has no export in every run
 * time: it is a body here over _utime. */
#ifndef _INC_UTIME
#define _INC_UTIME

#include <crtdefs.h>

struct _utimbuf {
    time_t actime;
    time_t modtime;
};
struct utimbuf {
    time_t actime;
    time_t modtime;
};

int _utime(const char *, struct _utimbuf *);
int _futime(int, struct _utimbuf *);
int _wutime(const wchar_t *, struct _utimbuf *);

int utime(const char *name, struct utimbuf *t)
{
    return _utime(name, (struct _utimbuf *)t);
}

#endif
