/* Conversions: casts of constants and of values at every width, the
 * conversion of call arguments to their parameters and of returned values,
 * the promotions of a variadic tail, 64-bit values narrowed to int, and
 * the side effects of arguments completed before the call. */
#ifdef QVNOH
int printf(const char *, ...);
int sprintf(char *, const char *, ...);
int strcmp(const char *, const char *);
#else
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#endif

/* Values are pushed through casts, parameters, return statements and a variadic tail, and each
   result is compared with the value the conversion rules give. The one-line functions exist for
   their signatures: the conversion happens on the way in or on the way out, not in their bodies.
   The variadic reader must take its values in exactly the order and promoted types the callers
   pass. The global g is 0 until the side-effect cases set it, and they then rely on its exact
   value. The first failing line becomes the exit status. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

int g;
/* Reads g inside the body, so the result shows whether a side effect on g in the argument was
   finished before the call. */
int tenx(int x) { return x * 10 + g; }
int order(int a, int b, int c) { return a * 100 + b * 10 + c; }
int as_int(int x) { return x; }
unsigned short as_ushort(unsigned short x) { return x; }
int as_schar(signed char c) { return c; }
double as_double(double x) { return x; }
float as_float(float x) { return x; }
long long as_ll(long long x) { return x; }
char ret_char(int x) { return x; }
unsigned char ret_uchar(int x) { return x; }
double ret_double(int x) { return x; }
int ret_int(double x) { return x; }
int sum(const int *a, int n) { int s = 0; int i; for (i = 0; i < n; i++) s += a[i]; return s; }

struct pair { int a; double b; };
/* The pair travels by value both ways: { 3, 9.75 } comes back as { 9, 3.0 } and the caller's
   object keeps its 3. */
struct pair swap(struct pair p) { struct pair r; r.a = (int)p.b; r.b = p.a; return r; }

/* Reads the variadic tail in order: int, double (a promoted float), int (a
 * promoted char), int (a promoted short), long long. Without a header the
 * tail is walked as the argument block it is. */
#ifdef QVNOH
typedef char *va_list;
/* Points ap just past the last named parameter. This needs arguments laid out one after another in
   memory at rising addresses, in slots of 4 bytes. */
#define va_start(ap, last) (ap = (char *)(&(last) + 1))
/* Moves ap past the value, then reads from where it stood. Sizes are rounded up to a multiple of
   4: a double moves it by 8, an int by 4. */
#define va_arg(ap, type) (*(type *)((ap += (sizeof(type) + 3) & ~3) - ((sizeof(type) + 3) & ~3)))
#define va_end(ap) (ap = 0)
#endif
/* In the hand-walked block the values sit at offsets 0, 4, 12, 16 and 20, so one wrong size or
   type would spoil those read after it. */
int tail_layout(int n, ...)
{
    va_list ap;
    va_start(ap, n);
    int a = va_arg(ap, int);
    double d = va_arg(ap, double);
    int c = va_arg(ap, int);
    int s = va_arg(ap, int);
    long long l = va_arg(ap, long long);
    va_end(ap);
    return n == 5 && a == 42 && d == 2.5 && c == 'x' && s == -7 && l == 12345678901LL;
}

static void constant_casts(void)
{
    /* Narrowing keeps the low bits: 300 - 256 = 44, and below 200 - 256 = -56 and 70000 - 65536 =
       4464. */
    CHECK((char)300 == 44);
    CHECK((unsigned char)-1 == 255);
    CHECK((signed char)200 == -56);
    CHECK((short)70000 == 4464);
    CHECK((unsigned short)-1 == 65535);
    CHECK((int)3.7 == 3 && (int)-3.7 == -3);
    /* 3e9 is beyond the int range, as 1e19 is beyond that of long long, so a signed conversion
       would not do here. */
    CHECK((unsigned)3e9 == 3000000000u);
    CHECK((long long)1e18 == 1000000000000000000LL);
    CHECK((unsigned long long)1e19 == 10000000000000000000ULL);
    CHECK((double)-1LL == -1.0);
    CHECK((double)0x8000000000000000ULL == 9223372036854775808.0);
    /* 16777217 is 2^24 + 1, one bit too many for a float; the tie rounds to the even neighbour
       16777216. */
    CHECK((float)16777217 == 16777216.0f);
    CHECK((int)0x100000001LL == 1);
    CHECK((char)0x1FFLL == -1);
    CHECK((double)(float)0.1 != 0.1);
    /* Casts apply from the right: 0x12345 becomes 0x2345 as a short, then 0x45 as a char. */
    CHECK((int)(char)(short)0x12345 == 0x45);
}

static void value_casts(void)
{
    int i = 300, neg = -5;
    double d = 2.75, nd = -2.75;
    float f = 1.5f;
    unsigned u = 4000000000u;
    long long l = 0x100000002LL;
    unsigned long long top = 1ULL;
    top <<= 63;
    CHECK((char)i == 44 && (unsigned char)neg == 251);
    CHECK((int)d == 2 && (int)nd == -2 && (char)d == 2);
    CHECK((long long)d == 2 && (long long)nd == -2);
    CHECK((double)f == 1.5 && (float)d == 2.75f);
    CHECK((double)u == 4000000000.0 && (long long)u == 4000000000LL);
    CHECK((int)l == 2 && (unsigned)l == 2u);
    CHECK((double)top == 9223372036854775808.0);
    CHECK((unsigned)(double)u == 4000000000u);
    char c = -3;
    unsigned char uc = 250;
    /* c is sign-extended before it turns unsigned, giving 2^32 - 3 = 4294967293, while uc is
       zero-extended and stays 250. */
    CHECK((int)c == -3 && (int)uc == 250 && (unsigned)c == 4294967293u);
    CHECK((long long)c == -3 && (long long)uc == 250);
    int arr[3] = { 10, 20, 30 };
    CHECK(arr[0x100000001LL] == 20 && arr[l] == 30);
    void *v = (void *)arr;
    CHECK(((int *)v)[2] == 30);
    char *bytes = (char *)arr;
    /* Byte 4 is the low byte of arr[1] on a little-endian machine with 4-byte ints. */
    CHECK(bytes[4] == 20 && bytes[5] == 0);
    CHECK((char *)0 == 0);
}

static void arguments(void)
{
    CHECK(as_int(3.99) == 3 && as_int(-3.99) == -3);
    CHECK(as_ushort(70000) == 4464);
    CHECK(as_schar(200) == -56);
    CHECK(as_double(3) == 3.0 && as_float(0.1) == 0.1f);
    /* The source type decides the extension: -1 is sign-extended, while 4000000000u is
       zero-extended and stays positive. */
    CHECK(as_ll(-1) == -1LL && as_ll(4000000000u) == 4000000000LL);
    int x = 7;
    char c = -3;
    unsigned char uc = 250;
    CHECK(as_double(x) == 7.0 && as_double(c) == -3.0 && as_ll(uc) == 250);
    CHECK(as_int(as_ll(0x100000005LL)) == 5);
    int a[4] = { 1, 2, 3, 4 };
    CHECK(sum(a, 4) == 10);
    struct pair p = { 3, 9.75 };
    struct pair q = swap(p);
    CHECK(q.a == 9 && q.b == 3.0 && p.a == 3);
    CHECK(order(1, 2, 3) == 123);
    CHECK(ret_char(300) == 44 && ret_uchar(-1) == 255);
    CHECK(ret_double(-7) == -7.0 && ret_int(-7.9) == -7);
}

static void variadic_tail(void)
{
    float f = 2.5f;
    char c = 'x';
    short s = -7;
    long long l = 12345678901LL;
    /* The leading 5 is the named parameter n. f reaches the callee as a double, and c and s as
       ints. */
    CHECK(tail_layout(5, 42, f, c, s, l));
    CHECK(tail_layout(5, 42, 2.5f, 'x', (short)-7, 12345678901LL));
    char buf[96];
    unsigned char uc = 200;
    unsigned short us = 65000;
    sprintf(buf, "%d %c %d %.2f %lld %u %u %.1f", 42, c, s, f, l, uc, us, 1.5f);
    CHECK(strcmp(buf, "42 x -7 2.50 12345678901 200 65000 1.5") == 0);
}

static void side_effects(void)
{
    g = 1;
    /* g++ passes 1 and leaves g at 2 before the body runs, so the result is 1 * 10 + 2 = 12. */
    int r = tenx(g++);
    CHECK(r == 12 && g == 2);
    CHECK(tenx(tenx(1)) == 122);
    int v = 5;
    /* The inner parentheses make this a comma expression, so one argument is passed: v becomes 7,
       then 7 * 3 = 21. */
    CHECK(as_int((v += 2, v * 3)) == 21 && v == 7);
    CHECK(as_int(v > 6 ? 1 : 2) == 1);
}

int main(void)
{
    constant_casts();
    value_casts();
    arguments();
    variadic_tail();
    side_effects();
    printf("conversions %d %u %.1f %d %lld\n", (char)300, (unsigned char)-56, (double)7 / 2, (int)-3.9,
           (long long)4000000000u);
    printf("done %d\n", first_failure);
    return first_failure;
}
