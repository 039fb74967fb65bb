/* Calls: arguments of every kind and width, many arguments, recursion,
 * mutual recursion through a prototype, structs by value both ways, calls
 * of variadic library functions with promoted arguments, function
 * pointers, callbacks from the C run time, __stdcall functions. */
#ifdef QVNOH
int printf(const char *, ...);
int sprintf(char *, const char *, ...);
int strcmp(const char *, const char *);
void qsort(void *, unsigned int, unsigned int, int (*)(const void *, const void *));
void *bsearch(const void *, const void *, unsigned int, unsigned int, int (*)(const void *, const void *));
#else
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#endif
#ifndef __stdcall
#define __stdcall stdcall   /* the keyword's alias, as the system headers give it */
#endif

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct pair { int a; double b; };
/* Three bytes, a size that no single ordinary integer load or store matches. */
struct triple { char c[3]; };
struct one { char a; };
struct twelve { int a, b, c; };
struct big { int v[10]; };
struct rec { int key; double val; };

/* Each position has its own weight, so exchanging two unequal arguments changes the sum. For 1 to
   8 it is the sum of the squares, 204. */
int sum8(int a, int b, int c, int d, int e, int f, int g, int h)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}

/* c + s + i is added as int; from (double)l on, the sum is a double. */
double mix(char c, short s, int i, long long l, float f, double d, unsigned char u)
{
    return c + s + i + (double)l + f + d + u;
}

/* b is widened before the multiplication, so 3000000000 * 3 keeps its upper bits. */
long long wide_args(long long a, int b, long long c) { return a * b - c; }

/* Zero and negative n also give 1. With a 32-bit int, 12 is the largest n whose result fits. */
int fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }
int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

int is_odd(unsigned n);
/* Each call hands n - 1 to the other function until 0 is reached, so the recursion is n + 1 calls
   deep. */
int is_even(unsigned n) { return n == 0 ? 1 : is_odd(n - 1); }
int is_odd(unsigned n) { return n == 0 ? 0 : is_even(n - 1); }

/* Converting 9.75 to int drops the fraction and gives 9. p is a copy, so the caller's struct keeps
   its values. */
struct pair swap_pair(struct pair p)
{
    struct pair r;
    r.a = (int)p.b;
    r.b = p.a;
    return r;
}

struct triple next_triple(struct triple t)
{
    /* c[0] has to be raised before the sum uses it: { 1, 2, 0 } becomes { 2, 2, 4 }, and a second
       pass gives { 3, 2, 5 }. */
    t.c[0]++;
    t.c[2] = t.c[0] + t.c[1];
    return t;
}

float scale(float x, float k) { return x * k; }
char next_char(char c) { return c + 1; }
/* The product is an int and is narrowed on return: 80000 - 65536 = 14464. */
unsigned short widen(unsigned short s) { return s * 2; }

/* *a is only written, but *b is read first, so the caller must have set it. */
void out_param(int *a, double *b)
{
    *a = 17;
    *b = *b * 2;
}

/* With single digits, each argument shows up as its own decimal digit, which exposes a wrong
   order. */
int __stdcall stdsum(int a, int b, int c) { return a * 100 + b * 10 + c; }

int compare_ints(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    /* Comparing instead of subtracting gives -1, 0 or 1 without overflow for any two ints. */
    return x < y ? -1 : x > y;
}

static int counter;
void bump(void) { counter++; }
void run_twice(void (*f)(void)) { f(); f(); }

struct one make_one(char a) { struct one r; r.a = a; return r; }
struct twelve make_twelve(int a) { struct twelve r; r.a = a; r.b = a * 2; r.c = a * 3; return r; }
struct big make_big(int k)
{
    struct big r;
    int i;
    for (i = 0; i < 10; i++)
        r.v[i] = k + i;
    return r;
}
int sum_big(struct big b, struct one o, struct twelve t)
{
    int s = o.a + t.a + t.b + t.c, i;
    for (i = 0; i < 10; i++)
        s += b.v[i];
    return s;
}
/* x is the function's own copy; it is altered in place and then returned as the result. */
struct twelve __stdcall shift_twelve(struct twelve x, int k) { x.a += k; x.c -= k; return x; }
double __stdcall wide_std(double a, int b, float c, long long d) { return a + b + c + d; }
int __stdcall sub_std(int a, int b) { return a - b; }

int add(int a, int b) { return a + b; }
int mul(int a, int b) { return a * b; }
int (*pick(int k))(int a, int b) { return k ? mul : add; }
/* The calling convention is part of each pointer's type. On 32-bit x86 a __stdcall function
   removes its own arguments, so mixing up the two types would unbalance the stack. */
struct ops { int (*op)(int a, int b); int (__stdcall *sop)(int a, int b); };

int by_key(const void *a, const void *b)
{
    const struct rec *x = (const struct rec *)a, *y = (const struct rec *)b;
    /* The sign of the difference gives the order, which requires that it fits an int; the keys
       here run from 1 to 4. */
    return x->key - y->key;
}

int main(void)
{
    CHECK(sum8(1, 2, 3, 4, 5, 6, 7, 8) == 204);
    CHECK(mix(-1, -300, 70000, 5000000000LL, 0.5f, 0.25, 200) == 5000069899.75);
    CHECK(wide_args(3000000000LL, 3, 1) == 8999999999LL);
    CHECK(fact(10) == 3628800);
    CHECK(fib(20) == 6765);
    CHECK(is_even(10) && is_odd(7) && !is_odd(4));
    struct pair p = { 3, 9.75 };
    struct pair q = swap_pair(p);
    CHECK(q.a == 9 && q.b == 3.0 && p.a == 3);
    struct triple t = { { 1, 2, 0 } };
    /* The struct returned by the inner call is passed directly as the argument of the outer one. */
    t = next_triple(next_triple(t));
    CHECK(t.c[0] == 3 && t.c[2] == 5);
    CHECK(scale(1.5f, 4.0f) == 6.0f);
    CHECK(next_char('a') == 'b');
    CHECK(widen(40000) == 14464);
    int a = 0;
    double b = 1.25;
    out_param(&a, &b);
    CHECK(a == 17 && b == 2.5);
    CHECK(stdsum(1, 2, 3) == 123);
    int (__stdcall *sp)(int, int, int) = stdsum;
    CHECK(sp(4, 5, 6) == 456);
    char buf[64];
    float f = 2.5f;
    char c = 'x';
    short s = -7;
    /* As variadic arguments, f is promoted to double and c and s to int, which is what the
       conversions expect. The text takes 28 characters plus the terminator. */
    sprintf(buf, "%d %c %d %.2f %lld %s", 42, c, s, f, 12345678901LL, "end");
    CHECK(strcmp(buf, "42 x -7 2.50 12345678901 end") == 0);
    int values[8] = { 5, -1, 9, 3, 3, 0, 12, -8 };
    qsort(values, 8, sizeof(int), compare_ints);
    CHECK(values[0] == -8 && values[1] == -1 && values[7] == 12 && values[3] == 3);
    run_twice(bump);
    /* A function name and its address give the same pointer, so each run_twice adds two to
       counter. */
    run_twice(&bump);
    CHECK(counter == 4);
    int n = 5;
    int r = sum8(n++, n, 0, 0, 0, 0, 0, 0) * 0 + n;
    CHECK(r == 6);
    CHECK(make_one(7).a == 7 && make_twelve(4).c == 12 && make_big(3).v[9] == 12);
    /* The array adds 1 to 10, which is 55, the single char 2, and the three ints 6. */
    CHECK(sum_big(make_big(1), make_one(2), make_twelve(1)) == 63);
    struct twelve z = shift_twelve(make_twelve(10), 3);
    CHECK(z.a == 13 && z.b == 20 && z.c == 27);
    CHECK(wide_std(1.5, 2, 0.25f, 10000000000LL) == 10000000003.75);
    /* The conditional yields a __stdcall function pointer that is called at once, whichever way
       the test goes. */
    CHECK(pick(1)(5, 6) == 30 && pick(0)(5, 6) == 11 && (n > 0 ? sub_std : sub_std)(9, 2) == 7);
    struct ops o = { mul, sub_std };
    CHECK(o.op(6, 7) == 42 && o.sop(6, 7) == -1 && (*o.op)(2, 3) == 6);
    struct rec recs[4] = { { 4, 0.4 }, { 1, 0.1 }, { 3, 0.3 }, { 2, 0.2 } };
    qsort(recs, 4, sizeof(struct rec), by_key);
    /* bsearch relies on the order qsort made with the same by_key. Only the key field is compared,
       so val can stay 0, and key 3 is found at index 2. */
    struct rec key = { 3, 0 };
    struct rec *hit = (struct rec *)bsearch(&key, recs, 4, sizeof recs[0], by_key);
    CHECK(recs[0].key == 1 && recs[3].val == 0.4 && hit == &recs[2]);
    /* The expected values are 120, 28.00, -13, 610 and 987. */
    printf("calls %d %.2f %lld %d %d\n", sum8(8, 7, 6, 5, 4, 3, 2, 1), mix(1, 2, 3, 4, 5, 6, 7),
           wide_args(-2, 5, 3), fib(15), stdsum(9, 8, 7));
    printf("%s|%d|%d\n", buf, values[4], counter);
    printf("done %d\n", first_failure);
    return first_failure;
}
