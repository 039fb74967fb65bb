/* timeb.h (sys/timeb.h) - the time with milliseconds. */
#ifndef _INC_TIMEB
#define _INC_TIMEB

#include <crtdefs.h>

/* Declares time records that add milliseconds, zone and daylight fields to the seconds, and the
   calls that fill them. */
struct _timeb {
    time_t time;
    unsigned short millitm;
    short timezone;
    short dstflag;
};
struct __timeb32 {
    __time32_t time;
    unsigned short millitm;
    short timezone;
    short dstflag;
};
struct __timeb64 {
    __time64_t time;
    unsigned short millitm;
    short timezone;
    short dstflag;
};
struct timeb {
    time_t time;
    unsigned short millitm;
    short timezone;
    short dstflag;
};

void _ftime32(struct __timeb32 *);
void _ftime64(struct __timeb64 *);
void _ftime(struct _timeb *);

/* The cast requires struct timeb and struct _timeb to keep identical members in the same order. */
void ftime(struct timeb *t)
{
    _ftime((struct _timeb *)t);
}

#endif
