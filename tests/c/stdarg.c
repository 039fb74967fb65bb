/* Variadic functions defined in the program: va_start/va_arg/va_end over
 * int, char and short (promoted), double and float (promoted), long long,
 * pointers and structs by value; va_copy, a va_list handed on to a helper
 * and through a pointer, variadic calls through a function pointer, and
 * forwarding to vsprintf, vfprintf and vprintf. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct one { char c; };
struct three { char c[3]; };
struct pair { int a; double b; };
struct five { int v[5]; };

static int sum_ints(int n, ...)
{
    va_list ap;
    int total = 0;
    va_start(ap, n);
    while (n-- > 0)
        total += va_arg(ap, int);
    va_end(ap);
    return total;
}

static long long sum_until_zero(long long first, ...)
{
    va_list ap;
    long long total = first, v;
    va_start(ap, first);
    while ((v = va_arg(ap, long long)) != 0)
        total += v;
    va_end(ap);
    return total;
}

static double mean(int n, ...)
{
    va_list ap;
    double total = 0;
    int i;
    va_start(ap, n);
    for (i = 0; i < n; i++)
        total += va_arg(ap, double);
    va_end(ap);
    return n ? total / n : 0;
}

/* Each letter of the format takes one argument of its kind and appends its
 * text to out: i int, c char, h short, u unsigned, l long long, d double
 * (float arrives as double), s string, p pointer compared with the next
 * string, 1/3/P/5 the structs. */
static char *describe(char *out, const char *kinds, ...)
{
    va_list ap;
    char *p = out;
    va_start(ap, kinds);
    for (; *kinds; kinds++) {
        switch (*kinds) {
        case 'i': p += sprintf(p, "i%d ", va_arg(ap, int)); break;
        case 'c': p += sprintf(p, "c%c ", (char)va_arg(ap, int)); break;
        case 'h': p += sprintf(p, "h%d ", (short)va_arg(ap, int)); break;
        case 'u': p += sprintf(p, "u%u ", va_arg(ap, unsigned)); break;
        case 'l': { long long v = va_arg(ap, long long); p += sprintf(p, "l%lld ", v); break; }
        case 'd': p += sprintf(p, "d%.6g ", va_arg(ap, double)); break;
        case 's': p += sprintf(p, "s%s ", va_arg(ap, char *)); break;
        case 'p': { const char *q = va_arg(ap, const char *); p += sprintf(p, "p%d ", q == out); break; }
        case '1': { struct one s = va_arg(ap, struct one); p += sprintf(p, "1%c ", s.c); break; }
        case '3': { struct three s = va_arg(ap, struct three); p += sprintf(p, "3%c%c%c ", s.c[0], s.c[1], s.c[2]); break; }
        case 'P': { struct pair s = va_arg(ap, struct pair); p += sprintf(p, "P%d,%g ", s.a, s.b); break; }
        case '5': {
            struct five s = va_arg(ap, struct five);
            p += sprintf(p, "5%d,%d,%d,%d,%d ", s.v[0], s.v[1], s.v[2], s.v[3], s.v[4]);
            break;
        }
        }
    }
    va_end(ap);
    *p = 0;
    return out;
}

/* A va_list handed to helpers: by value (each helper walks its own copy)
 * and by pointer (the caller sees the helper's progress). */
static int take_two(va_list ap)
{
    int a = va_arg(ap, int);
    return a * 10 + va_arg(ap, int);
}

static int take_one(va_list *ap)
{
    return va_arg(*ap, int);
}

static int helpers(int n, ...)
{
    va_list ap, again;
    int r;
    va_start(ap, n);
    va_copy(again, ap);
    r = take_two(ap) * 1000;
    r += take_one(&again) * 100;
    r += take_one(&again) * 10;
    r += take_one(&again);
    va_end(again);
    va_end(ap);
    return r + n * 0;
}

/* Two passes over the same arguments through va_copy. */
static int max_and_count(int *count, ...)
{
    va_list ap, copy;
    int v, best = -1;
    va_start(ap, count);
    va_copy(copy, ap);
    *count = 0;
    while ((v = va_arg(ap, int)) >= 0)
        (*count)++;
    while ((v = va_arg(copy, int)) >= 0)
        if (v > best)
            best = v;
    va_end(copy);
    va_end(ap);
    return best;
}

/* A named struct and a named double before the variable part. */
static double after_named(struct pair named, double scale, ...)
{
    va_list ap;
    va_start(ap, scale);
    double r = named.a * scale + named.b;
    r += va_arg(ap, int);
    r += va_arg(ap, double);
    va_end(ap);
    return r;
}

static char after_char(char c, ...)
{
    va_list ap;
    va_start(ap, c);
    char r = (char)(c + va_arg(ap, int));
    va_end(ap);
    return r;
}

/* Forwarding to the C run time's v-functions. */
static char forward_buf[256];

static int format_into(char *buf, const char *fmt, ...)
{
    va_list ap;
    int n;
    va_start(ap, fmt);
    n = vsprintf(buf, fmt, ap);
    va_end(ap);
    return n;
}

static int say(FILE *f, const char *fmt, ...)
{
    va_list ap;
    int n;
    va_start(ap, fmt);
    n = vfprintf(f, fmt, ap);
    va_end(ap);
    return n;
}

static int bounded(char *buf, size_t size, const char *fmt, ...)
{
    va_list ap;
    int n;
    va_start(ap, fmt);
    n = vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

static int shout(const char *fmt, ...)
{
    va_list ap;
    int n;
    va_start(ap, fmt);
    n = vprintf(fmt, ap);
    va_end(ap);
    return n;
}

/* A variadic function that hands its list on to another variadic one's
 * v-form after consuming the first argument itself. */
static int prefixed(const char *fmt, ...)
{
    va_list ap;
    int n;
    va_start(ap, fmt);
    int tag = va_arg(ap, int);
    n = sprintf(forward_buf, "[%d] ", tag);
    n += vsprintf(forward_buf + n, fmt, ap);
    va_end(ap);
    return n;
}

static int recurse(int depth, ...)
{
    va_list ap;
    va_start(ap, depth);
    int v = va_arg(ap, int);
    va_end(ap);
    return depth == 0 ? v : v + recurse(depth - 1, v * 2);
}

/* A struct result (its hidden address comes before the named argument), a
 * struct whose size is not a multiple of the slot, a list ended by NULL. */
static struct pair accumulate(int n, ...)
{
    va_list ap;
    struct pair p = { 0, 0 };
    va_start(ap, n);
    while (n-- > 0) {
        p.a += va_arg(ap, int);
        p.b += va_arg(ap, double);
    }
    va_end(ap);
    return p;
}

struct six { char c[6]; };

static int sixes(int n, ...)
{
    va_list ap;
    int sum = 0;
    va_start(ap, n);
    while (n-- > 0) {
        struct six s = va_arg(ap, struct six);
        sum = sum * 100 + (s.c[0] - '0') * 10 + (s.c[5] - '0');
    }
    sum = sum * 1000 + va_arg(ap, int);
    va_end(ap);
    return sum;
}

static char *join(char *out, const char *sep, ...)
{
    va_list ap;
    const char *s;
    int first = 1;
    out[0] = 0;
    va_start(ap, sep);
    while ((s = va_arg(ap, const char *)) != NULL) {
        if (!first)
            strcat(out, sep);
        strcat(out, s);
        first = 0;
    }
    va_end(ap);
    return out;
}

typedef int (*variadic_fn)(int, ...);

int main(void)
{
    char buf[256];
    /* The slot of a long long argument is sized by sizeof. */
    CHECK(sizeof(long long) == 8 && sizeof(unsigned long long int) == 8);
    CHECK(sum_ints(0) == 0);
    CHECK(sum_ints(1, 7) == 7);
    CHECK(sum_ints(5, 1, 2, 3, 4, 5) == 15);
    CHECK(sum_ints(3, -1, 'a', (short)-300) == -1 + 97 - 300);
    printf("ints %d %d\n", sum_ints(10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), sum_ints(2, 2147483647, 1));
    CHECK(sum_until_zero(1LL, 2LL, 3LL, 0LL) == 6);
    printf("ll %lld\n", sum_until_zero(0x100000000LL, -5LL, 123456789012LL, 0LL));
    CHECK(mean(0) == 0);
    CHECK(mean(2, 1.0, 2.0) == 1.5);
    float f = 2.5f;
    printf("mean %g %g\n", mean(3, 1.0, (double)f, 4.25), mean(2, f, -0.5));

    char c = 'Q';
    short h = -1234;
    unsigned char uc = 200;
    struct one o = { 'x' };
    struct three t = { { 'a', 'b', 'c' } };
    struct pair pr = { -7, 0.125 };
    struct five fv = { { 1, 2, 3, 4, 5 } };
    printf("%s\n", describe(buf, "ichud", 42, c, h, 4000000000u, 3.5));
    printf("%s\n", describe(buf, "lsd", -9000000000LL, "text", f));
    printf("%s\n", describe(buf, "ic", uc, uc));
    printf("%s\n", describe(buf, "p", buf));
    printf("%s\n", describe(buf, "1i3iPi5i", o, 1, t, 2, pr, 3, fv, 4));
    printf("%s\n", describe(buf, "5P31", fv, pr, t, o));
    printf("%s\n", describe(buf, "dlidl", 1e100, 1LL << 40, -1, -2.0, -1LL));
    printf("%s\n", describe(buf, ""));

    CHECK(helpers(0, 1, 2, 3) == 12 * 1000 + 100 + 20 + 3);
    printf("helpers %d\n", helpers(3, 4, 5, 6));
    int count = 0;
    int best = max_and_count(&count, 3, 9, 2, 7, -1);
    printf("max %d of %d\n", best, count);
    printf("named %g %d\n", after_named(pr, 2.0, 10, 0.5), after_char('A', 2));

    CHECK(format_into(buf, "%d-%s-%c", 12, "ab", 'z') == 7 && strcmp(buf, "12-ab-z") == 0);
    format_into(buf, "%5.2f|%-6s|%03d|%x|%lld", 3.14159, "ok", 7, 255, 1LL << 50);
    printf("vsprintf %s\n", buf);
    int n = say(stdout, "vfprintf %d %s %g\n", 99, "end", 0.1);
    printf("count %d\n", n);
    n = bounded(buf, 8, "%s:%d:%g", "abcdef", 42, 1.5);
    CHECK(n == 13 && strcmp(buf, "abcdef:") == 0);
    n = bounded(buf, sizeof buf, "%lld/%c", -5ll, 'q');
    printf("vsnprintf %d [%s]\n", n, buf);
    n = shout("vprintf %u %e\n", 3000000000u, 123456.0);
    printf("count %d\n", n);
    prefixed("%s=%d", 7, "x", 5);
    printf("prefixed %s\n", forward_buf);
    prefixed("%d %d %d", 9, 1, 2, 3);
    printf("prefixed %s\n", forward_buf);

    struct pair acc = accumulate(3, 1, 0.5, 2, 0.25, 3, 0.125);
    printf("accumulate %d %g\n", acc.a, acc.b);
    struct six s1 = { { '1', 'a', 'b', 'c', 'd', '2' } }, s2 = { { '3', 'e', 'f', 'g', 'h', '4' } };
    printf("sixes %d\n", sixes(2, s1, s2, 77));
    printf("join [%s]\n", join(buf, ", ", "a", "bb", "ccc", (char *)NULL));
    CHECK(strcmp(join(buf, "-", (char *)NULL), "") == 0);
    printf("recurse %d\n", recurse(4, 1));
    variadic_fn fn = sum_ints;
    CHECK(fn(3, 1, 1, 1) == 3);
    printf("pointer %d\n", fn(4, 10, 20, 30, 40));

    printf("done %d\n", first_failure);
    return first_failure;
}
