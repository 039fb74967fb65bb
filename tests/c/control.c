/* Control flow: if/else chains, while, do, for with break and continue,
 * nested loops, goto and labels, && and || short-circuit with side
 * effects, the conditional operator, the comma operator, and conditions of
 * every kind (integers, pointers, 64-bit, floating); conditional results
 * and call results passed straight on as arguments. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

/* Small fragments with results known in advance are passed to a check that remembers the line of
   the earliest failure. Evaluation order is made visible by a call counter: the logic cases reset
   it once and then compare running totals, so each of those checks depends on the calls made
   before it. The last group makes no checks; it only prints its values and an accumulated number,
   so a mistake there shows in the output alone. The exit status is the remembered line, or 0 if
   the checks all held. */
static int first_failure;
/* The condition is tested first, so it is evaluated, side effects included, even after an earlier
   failure. The do/while (0) makes the macro a single statement. */
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

int calls;
/* Passes its argument through and counts the call, so the growth of calls tells how many operands
   were evaluated. */
int touch(int v) { calls++; return v; }

static const char *classify(int n)
{
    if (n < 0)
        return "negative";
    else if (n == 0)
        return "zero";
    else if (n < 10)
        return "small";
    else
        return "large";
}

static void branches(void)
{
    CHECK(classify(-5)[0] == 'n' && classify(0)[0] == 'z' && classify(3)[0] == 's' &&
          classify(99)[0] == 'l');
    int x = 0;
    if (x)
        x = 1;
    else if (!x)
        x = 2;
    CHECK(x == 2);
    long long big = 1LL << 40;
    if (big)
        x = 3;
    CHECK(x == 3);
    double d = 0.0;
    if (d)
        x = 4;
    CHECK(x == 3);
    int *p = &x;
    if (p && *p == 3)
        x = 5;
    CHECK(x == 5);
    if (0)
        x = 6;
    if (1)
        x = 7;
    CHECK(x == 7);
    printf("branch %s %s %d\n", classify(7), classify(-1), x);
}

static void loops(void)
{
    int sum = 0;
    for (int i = 0; i < 10; i++) {
        if (i == 3)
            continue;
        if (i == 8)
            break;
        /* Adds 0+1+2+4+5+6+7 = 25: 3 is skipped and the loop is left before 8 is added. */
        sum += i;
    }
    CHECK(sum == 25);
    int n = 0;
    while (n < 100)
        n += 7;
    CHECK(n == 105);
    int k = 0;
    do
        k++;
    while (k < 0);
    CHECK(k == 1);
    k = 10;
    do {
        k--;
        /* continue in a do loop goes to the condition, not to the top of the body; 5 > 0 holds, so
           the loop runs on and leaves at 2. */
        if (k == 5)
            continue;
        if (k == 2)
            break;
    } while (k > 0);
    CHECK(k == 2);
    int pairs = 0;
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++) {
            if (j > i)
                break;
            pairs++;
        }
    CHECK(pairs == 15);
    int m = 0, count = 0;
    for (;;) {
        if (++m > 4)
            break;
        count += m;
    }
    CHECK(count == 10);
    int i, j;
    for (i = 0, j = 10; i < j; i++, j--)
        ;
    CHECK(i == 5 && j == 5);
    unsigned u = 3;
    int steps = 0;
    /* The test reads u before decrementing it, so the test that reads 0 ends the loop but still
       wraps u to 4294967295. */
    while (u--)
        steps++;
    CHECK(steps == 3 && u == 4294967295u);
    printf("loops %d %d %d %d\n", sum, n, pairs, count);
}

static void jumps(void)
{
    int i = 0, total = 0;
again:
    total += i;
    if (++i < 5)
        goto again;
    CHECK(total == 10);
    /* The product is first 2 at a = 1, b = 2; the goto leaves both loops at once and skips the
       assignment of -1. */
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++)
            if (a * b == 2)
                goto out;
    total = -1;
out:
    CHECK(total == 10);
    goto skip;
    total = 99;
skip:
    CHECK(total == 10);
    printf("jumps %d\n", total);
}

static void logic(void)
{
    calls = 0;
    int r = touch(0) && touch(1);
    CHECK(r == 0 && calls == 1);
    r = touch(1) || touch(1);
    CHECK(r == 1 && calls == 2);
    r = touch(1) && touch(2) && touch(0) && touch(3);
    CHECK(r == 0 && calls == 5);
    /* The left group is 0 and the right one needs both operands, so all four calls happen and
       calls goes from 5 to 9. */
    r = (touch(0) || touch(0)) || (touch(1) && touch(1));
    CHECK(r == 1 && calls == 9);
    /* touch(1) settles the inner ||, so touch(2) is skipped and calls grows by two. */
    r = !touch(0) && !(touch(1) || touch(2));
    CHECK(r == 0 && calls == 11);
    int a = 3, b = 0;
    CHECK((a && b) == 0 && (a || b) == 1 && (!a || !b) == 1);
    CHECK((a > 2 && b < 1 && a != b) == 1);
    int v = a > b ? a : b;
    CHECK(v == 3);
    v = a < b ? touch(1) : touch(2);
    CHECK(v == 2 && calls == 12);
    int n = 0;
    v = a ? n++ : n--;
    CHECK(v == 0 && n == 1);
    v = b ? n++ : n--;
    CHECK(v == 1 && n == 0);
    v = a == 3 ? b == 0 ? 10 : 20 : 30;
    CHECK(v == 10);
    double d = a ? 1.5 : 2;
    CHECK(d == 1.5);
    v = (a++, b++, a + b);
    CHECK(v == 5 && a == 4 && b == 1);
    int w = (touch(1), touch(2), touch(3));
    CHECK(w == 3 && calls == 15);
    /* The condition itself assigns b: a = 4, 3, 2 gives b = 3, 2, 1, and the third test stops the
       loop. */
    while (a > 0 && (b = a - 1, b > 1))
        a--;
    CHECK(a == 2 && b == 1);
    printf("logic %d %d %d %g\n", r, v, calls, d);
}

static int twice(int v) { return 2 * v; }
static int digits(int a, int b, int c) { return a * 100 + b * 10 + c; }
static int pick(int k, int x, int y, int z) { return k < 0 ? x : k == 0 ? y : k == 1 ? z : twice(k); }

static void passed_on(void)
{
    int p[2] = { 5, 6 };
    unsigned acc = 0;
    for (int k = -1; k <= 3; k++) {
        int t = k > 0 ? twice(k) : touch(k) - 1;
        int u = k & 1 ? (k > 2 ? 30 : 10) : (k < 0 ? -5 : twice(twice(k)));
        int *q = k > 1 ? &p[1] : p;
        int x = p[0], y = p[1];
        int l = k > 0 ? x : y;
        /* For k = 1 the inner digits gives 121 and the outer one 2 * 100 + 4 * 10 + 121 = 361. */
        int v = digits(twice(k), k ? twice(k + 1) : 7, digits(k, twice(k), k > 0 ? k : -k));
        int w = digits(k > 0 ? twice(k) : 1, touch(k), pick(k, t, u, *q));
        char c = k ? 'a' + k : 'z';
        /* The factor 31 makes acc depend on the order of the rounds; being unsigned, it wraps
           instead of overflowing. */
        acc = acc * 31 + (unsigned)(t + u * 3 + *q + l + v + w + c + pick(k, 1, 2, 3));
        printf("passed %d: %d %d %d %d %d %d %d\n", k, t, u, *q, l, v, w, c);
    }
    printf("passed %u\n", acc);
}

int main(void)
{
    branches();
    loops();
    jumps();
    logic();
    passed_on();
    printf("done %d\n", first_failure);
    return first_failure;
}
