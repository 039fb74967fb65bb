/* Dates and times on fixed values only (no clock reading is printed):
 * gmtime across the range of a 32-bit time, mktime with its normalising of
 * out-of-range fields, strftime with every common conversion, asctime and
 * difftime; the clock and the current time are only checked for sanity. */
#include <stdio.h>
#include <string.h>
#include <time.h>

/* Feeds fixed dates and times to the C time functions, prints what they give and checks what can
   be stated exactly. Values taken from the running clock are checked but not printed, so the
   output does not change from run to run. As the four groups run, CHECK keeps the __LINE__ of the
   first failure, which main prints and returns. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

static void print_tm(const char *label, const struct tm *t)
{
    printf("%s %04d-%02d-%02d %02d:%02d:%02d wday %d yday %d\n", label, t->tm_year + 1900, t->tm_mon + 1,
           t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec, t->tm_wday, t->tm_yday);
}

/* The values sit on edges: the last second of a day (86399) and the next one, 29 February and 1
   March 2000, the last second of 2000, and the largest signed 32-bit value. */
static const long fixed_times[] = {
    0, 59, 86399, 86400, 951782400, 951868800, 978307199, 1234567890, 2000000000, 2147483647,
};

static void broken_down(void)
{
    int i;
    for (i = 0; i < (int)(sizeof fixed_times / sizeof fixed_times[0]); i++) {
        time_t t = (time_t)fixed_times[i];
        /* The result points to storage that the library reuses, so it is printed before the next
           gmtime call. */
        struct tm *g = gmtime(&t);
        CHECK(g != NULL);
        if (g) {
            char label[24];
            sprintf(label, "gmtime %ld", fixed_times[i]);
            print_tm(label, g);
        }
    }
}

static struct tm make_tm(int year, int mon, int mday, int hour, int min, int sec)
{
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = year - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    /* Zero declares the fields to be standard time; a negative value would leave that to mktime. */
    t.tm_isdst = 0;
    return t;
}

static void normalising(void)
{
    static const int fields[][6] = {
        { 2001, 1, 31, 12, 0, 0 }, { 2001, 1, 32, 12, 0, 0 }, { 2001, 13, 1, 0, 0, 0 }, { 2000, 2, 29, 0, 0, 0 },
        { 2001, 2, 29, 0, 0, 0 }, { 2001, 3, 0, 0, 0, 0 }, { 2001, 6, 15, 25, 61, 61 }, { 2001, 6, 15, -1, 0, 0 },
        { 2004, 12, 31, 23, 59, 60 }, { 2010, 0, 1, 0, 0, 0 },
    };
    int i;
    time_t base = 0;
    for (i = 0; i < (int)(sizeof fields / sizeof fields[0]); i++) {
        struct tm t = make_tm(fields[i][0], fields[i][1], fields[i][2], fields[i][3], fields[i][4], fields[i][5]);
        /* mktime rewrites t in place, so the fields printed below are the normalised ones: 15 June
           25:61:61 becomes 16 June 02:02:01, and day 0 of March becomes 28 February. */
        time_t made = mktime(&t);
        CHECK(made != (time_t)-1);
        /* The first row is the reference for the differences, so it must stay first; 32 January
           then lies 86400 seconds after it. */
        if (i == 0)
            base = made;
        print_tm("mktime", &t);
        printf("  after base %.0f\n", difftime(made, base));
    }
    /* mktime and localtime undo each other. */
    struct tm t = make_tm(2015, 7, 4, 10, 30, 15);
    time_t made = mktime(&t);
    struct tm *back = localtime(&made);
    CHECK(back && back->tm_year == 115 && back->tm_mon == 6 && back->tm_mday == 4 && back->tm_hour == 10 &&
          back->tm_min == 30 && back->tm_sec == 15 && back->tm_wday == 6);
}

static void formatting(void)
{
    static const char *const formats[] = {
        "%Y-%m-%d %H:%M:%S", "%y %j %U %W %w", "%a %A %b %B", "%I %p", "%d/%m %%", "%c", "%x", "%X", "[]", "%Y%Y%Y%Y",
    };
    struct tm t = make_tm(2009, 2, 13, 23, 31, 30);
    /* strftime reads these fields without working them out from the date. 13 February is day 31 +
       12 = 43 counted from 0, which %j prints as 044. */
    t.tm_wday = 5;
    t.tm_yday = 43;
    char buf[64];
    int i;
    for (i = 0; i < (int)(sizeof formats / sizeof formats[0]); i++) {
        size_t n = strftime(buf, sizeof buf, formats[i], &t);
        CHECK(n == strlen(buf));
        printf("strftime \"%s\" %d [%s]\n", formats[i], (int)n, buf);
    }
    struct tm morning = make_tm(1999, 12, 31, 0, 5, 0);
    morning.tm_wday = 5;
    morning.tm_yday = 364;
    strftime(buf, sizeof buf, "%I:%M %p %A %j", &morning);
    printf("strftime %s\n", buf);
    /* The text needs 11 bytes with its terminator. On a 0 return the contents of buf are
       unspecified, so buf is not printed again. */
    CHECK(strftime(buf, 5, "%Y-%m-%d", &t) == 0);
    /* asctime ends its text with a newline, so the format has none. */
    printf("asctime %s", asctime(&t));
}

static void differences(void)
{
    time_t a = 1000, b = 4600;
    CHECK(difftime(b, a) == 3600.0 && difftime(a, b) == -3600.0 && difftime(a, a) == 0.0);
    printf("difftime %.1f %.1f\n", difftime((time_t)2147483647, (time_t)0), difftime((time_t)0, (time_t)86400));
    time_t now = time(NULL), also;
    CHECK(now > 1000000000);
    CHECK(time(&also) >= now && also >= now);
    clock_t c = clock();
    /* clock returns -1 when processor time is not available. */
    CHECK(c >= 0);
    printf("clocks per second %ld\n", (long)CLOCKS_PER_SEC);
}

int main(void)
{
    broken_down();
    normalising();
    formatting();
    differences();
    printf("done %d\n", first_failure);
    return first_failure;
}
