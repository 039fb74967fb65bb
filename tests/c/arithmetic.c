/* Integer arithmetic at every width: promotions, the usual arithmetic
 * conversions, wrap-around of unsigned values, division and remainder
 * signs, shifts, 64-bit operations, compound assignments, precedence, and
 * the same operations folded from constants and computed at run time. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

static int first_failure;
/* The condition is evaluated first, even after a failure has been recorded, so side effects inside
   it take place exactly once in either case. */
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

/* Run-time checks load their operands from these writable globals, while expressions made of
   literals, such as 7 / 2, can be folded during compilation. */
int i_seven = 7, i_minus7 = -7, i_two = 2, i_zero = 0, i_big = 2147483647;
unsigned int u_seven = 7, u_max = 4294967295u;
long long ll_big = 9000000000LL, ll_minus = -123456789012LL;
unsigned long long ull_max = 18446744073709551615ULL;
signed char sc = -100;
unsigned char uc = 200;
short sh = -30000;
unsigned short us = 60000;

int add(int a, int b) { return a + b; }
long long mul64(long long a, long long b) { return a * b; }

static void integers(void)
{
    int a = i_seven, b = i_minus7, c = i_two;
    CHECK(a + b == 0);
    CHECK(a - b == 14);
    CHECK(a * b == -49);
    CHECK(a / c == 3);
    /* Division truncates toward zero and the remainder takes the sign of the dividend: -3 * 2 + -1
       gives back -7. */
    CHECK(b / c == -3);
    CHECK(a % c == 1);
    CHECK(b % c == -1);
    CHECK(-a == b);
    CHECK(~a == -8);
    CHECK((a & 3) == 3 && (a | 8) == 15 && (a ^ 5) == 2);
    /* The right shift must copy the sign bit. It rounds down, so -7 >> 1 is -4 where -7 / 2 is -3. */
    CHECK((a << 4) == 112 && (b >> 1) == -4 && (b << 1) == -14);
    CHECK(7 / 2 == 3 && -7 / 2 == -3 && 7 % -2 == 1 && -7 % 2 == -1);
    CHECK(1 + 2 * 3 - 4 / 2 == 5);
    /* The product comes first: 3 * -1 is -3, and halving that truncates to -1. */
    CHECK((1 + 2) * (3 - 4) / 2 == -1);
    CHECK(a + b * c - a % c == -8);
    CHECK(((a > 3) + (b < 0) + (a == 7) + (a != 7)) == 3);
    printf("int %d %d %d %d %d %d\n", a * c + b, a / c, b % c, a << 3, b >> 2, a ^ b);
    printf("add %d %d\n", add(a, b), add(i_big, -1));
}

static void unsigned_values(void)
{
    unsigned int x = u_seven, m = u_max;
    CHECK(m + 1 == 0);
    /* 7 - 8 wraps around modulo 2^32 to the largest unsigned value. */
    CHECK(x - 8 == 4294967295u);
    CHECK(m / 2 == 2147483647u);
    CHECK(m % 10 == 5);
    CHECK((m >> 31) == 1);
    /* This groups as ((-1 > x) == 0) ? 0 : 1. The -1 becomes 4294967295, which is above 7, so the
       equality is false and the result is 1. */
    CHECK(-1 > x == 0 ? 0 : 1);
    CHECK((unsigned)-1 == m);
    CHECK(x * 3u == 21u);
    printf("uint %u %u %u %u\n", m, m / 7, x - 10, m >> 4);
    unsigned char c = uc;
    /* The sum 300 is formed in int, and storing it keeps the remainder modulo 256, which is 44. */
    c += 100;
    CHECK(c == 44);
    unsigned short s = us;
    /* 66000 is reduced modulo 65536 to 464. */
    s += 6000;
    CHECK(s == 464);
    printf("narrow %u %u\n", c, s);
}

static void promotions(void)
{
    /* char and short operands are promoted to int before the operation. */
    CHECK(sc * 2 == -200);
    CHECK(uc * 2 == 400);
    CHECK(sh - 10000 == -40000);
    /* The sum is an int, so it passes 65535 without wrapping. */
    CHECK(us + us == 120000);
    CHECK(sizeof(sc + sc) == 4 && sizeof(uc) == 1 && sizeof(sh) == 2);
    signed char t = 127;
    /* 128 is computed as an int; narrowing it back to signed char gives -128. */
    t++;
    CHECK(t == -128);
    CHECK((unsigned char)(uc + 100) == 44);
    CHECK((short)(us) == -5536);
    /* Mixed signed and unsigned int: the int operand becomes unsigned. */
    CHECK(i_minus7 > u_seven);
    /* -7 becomes 4294967289, and adding 7 wraps to 0. */
    CHECK((i_minus7 + u_seven) == 0);
    /* int and long long: the int becomes 64-bit first. */
    CHECK(i_big + 1LL == 2147483648LL);
    CHECK(i_minus7 * 1000000000LL == -7000000000LL);
    printf("promote %d %d %d %d\n", sc * 3, uc + 1, sh / 3, us * 2);
}

static void wide(void)
{
    long long a = ll_big, b = ll_minus;
    unsigned long long u = ull_max;
    CHECK(a + b == -114456789012LL);
    CHECK(a - b == 132456789012LL);
    CHECK(a / 7 == 1285714285LL);
    CHECK(a % 7 == 5);
    CHECK(b / 1000 == -123456789LL);
    /* The quotient is truncated toward zero, leaving -12 rather than a positive remainder of 988. */
    CHECK(b % 1000 == -12);
    CHECK((a << 3) == 72000000000LL);
    /* The exact quotient is -7716049313.25, and the sign-copying shift rounds it down. */
    CHECK((b >> 4) == -7716049314LL);
    CHECK((u >> 60) == 15);
    CHECK(u + 1 == 0);
    CHECK(u / 3 == 6148914691236517205ULL);
    CHECK(mul64(a, 2) == 18000000000LL);
    /* The mask is an unsigned int that widens with zeros, so only the low half stays: 9000000000 -
       2 * 4294967296 = 410065408. */
    CHECK((a & 0xFFFFFFFF) == 410065408);
    CHECK((a | 1) == 9000000001LL && (a ^ a) == 0);
    CHECK(-a == -9000000000LL && ~0LL == -1);
    long long s = 1;
    for (int k = 0; k < 40; k++)
        s *= 2;
    CHECK(s == 1099511627776LL);
    unsigned long long big = 3000000021ULL * 7, small = 97;
    CHECK(big % small == 85 && (big > small) && !(big < small) && big >= small && !(big <= small));
    CHECK(~a == -9000000001LL && a > b && !(b > a));
    /* The second branch would add 10, so a total of 2 shows that the first and third were taken
       and the second was not. */
    int taken = 0;
    if (small < big) taken++;
    if (big <= small) taken += 10;
    if (a > b) taken++;
    CHECK(taken == 2);
    printf("wide3 %llu %lld %d %d %d %d %d\n", big % small, ~b, big > small, big < small, big >= small,
           big <= small, a > b);
    printf("wide %lld %lld %lld %llu\n", a * 3, b / 7, a % 1000, u / 5);
    /* The cast applies to the first factor before the multiplication, so the square is computed in
       64 bits. */
    printf("wide2 %lld %lld\n", (long long)i_big * i_big, a >> 10);
}

static void compound(void)
{
    int x = 10;
    /* Each step starts from the value the previous one left, so inserting or reordering a step
       changes all the expected values after it. */
    x += 5; CHECK(x == 15);
    x -= 20; CHECK(x == -5);
    x *= -3; CHECK(x == 15);
    x /= 4; CHECK(x == 3);
    x %= 2; CHECK(x == 1);
    x <<= 5; CHECK(x == 32);
    x >>= 2; CHECK(x == 8);
    x |= 3; CHECK(x == 11);
    x &= 6; CHECK(x == 2);
    x ^= 7; CHECK(x == 5);
    /* A compound assignment computes in the common type, then converts. */
    int i = 5;
    /* 5 - 0.5 is 4.5, stored as 4. Converting 0.5 to int first would have left 5. */
    i -= 0.5;
    CHECK(i == 4);
    /* 4 * 2.75 is exactly 11; with the factor cut to 2 it would be 8. */
    i *= 2.75;
    CHECK(i == 11);
    char c = 100;
    c += 100;
    CHECK(c == -56);
    long long w = 1;
    w <<= 40;
    w += 3;
    CHECK(w == 1099511627779LL);
    unsigned u = 3;
    u -= 5;
    CHECK(u == 4294967294u);
    /* j is already initialized when k's initializer runs, and the value of the inner assignment is
       the updated j. */
    int j = 3, k = j += 4;
    CHECK(j == 7 && k == 7);
    int a, b, d;
    a = b = d = 9;
    CHECK(a == 9 && b == 9 && d == 9);
    printf("compound %d %d %d %lld %u\n", x, i, c, w, u);
}

static void increments(void)
{
    int i = 5;
    /* i goes 5, 6, 7, 6, 5. The postfix forms hand back the old value and the prefix forms the new
       one. */
    int a = i++;
    int b = ++i;
    int d = i--;
    int e = --i;
    CHECK(a == 5 && b == 7 && d == 7 && e == 5 && i == 5);
    long long l = 4294967295LL;
    /* The increment must carry out of the low 32 bits into the high half. */
    l++;
    CHECK(l == 4294967296LL);
    unsigned char c = 255;
    c++;
    CHECK(c == 0);
    int arr[3] = { 1, 2, 3 };
    int *p = arr;
    /* Reads arr[0] and then moves p to arr[1]; the two increments below change the element and
       leave p where it is. */
    int v = *p++;
    CHECK(v == 1 && *p == 2);
    v = ++*p;
    CHECK(v == 3 && arr[1] == 3);
    v = (*p)++;
    CHECK(v == 3 && arr[1] == 4);
    printf("incdec %d %d %d %lld %d\n", i, a, b, l, arr[1]);
}

static void side_effects(void)
{
    /* An operand folded to zero keeps its side effects. */
    int n = 0;
    /* The comma operator runs n++ and yields 3, so n must change although the masked result is
       known to be 0. */
    int z = (n++, 3) & 0;
    CHECK(z == 0 && n == 1);
    z = add(n, 1) * 0;
    CHECK(z == 0);
    z = 0 & add(n++, 2);
    CHECK(z == 0 && n == 2);
    z = (n += 5) * 0;
    CHECK(z == 0 && n == 7);
    /* Multiplying by 1.0 gives a double. */
    CHECK(sizeof(n * 1.0) == 8 && sizeof(n / 1.0) == 8);
    /* The value equals n but the type is long long, so the OR with zero cannot be dropped without
       widening. */
    CHECK(sizeof(0LL | n) == 8);
    /* 7 * 1.0 / 2 is 3.5; reducing the product to a plain int n would give 3. */
    CHECK(n * 1.0 / 2 == 3.5);
    printf("effects %d %d\n", z, n);
}

/* With esi, edi and ebx holding register variables the operands of a sum
 * are spilled and reloaded, each into a register of its own. */
static void register_pressure(void)
{
    /* The values are 10 * 65536 + 3 and 5 * 65536 + 3, so the upper halves are 10 and 5 and the
       low bits are 3 in both. */
    unsigned lp[2] = {655363, 327683};
    unsigned a = lp[0], b = lp[1];
    int r = 0;
    if ((a >> 16) + (a & 1) >= (b >> 16) + (b & 1))
        r = 1;
    CHECK(r == 1);
    /* r is cleared before every test so that a 1 from the previous one cannot hide a branch not
       taken. */
    r = 0;
    if ((a >> 16) - (a & 1) > (b >> 16) - (b & 1))
        r = 1;
    CHECK(r == 1);
    r = 0;
    /* Both sides come to 30: 10 * 3 and 5 * 3 * 2. */
    if ((a >> 16) * (a & 3) == (b >> 16) * (b & 3) * 2)
        r = 1;
    CHECK(r == 1);
    r = 0;
    if (((a >> 16) & (a | 1)) != ((b >> 16) & (b | 1)))
        r = 1;
    CHECK(r == 1);
    r = 0;
    /* 10 ^ 3 is 9 and 5 | 3 is 7. */
    if (((a >> 16) ^ (a & 7)) > ((b >> 16) | (b & 7)))
        r = 1;
    CHECK(r == 1);
    printf("pressure %u %u %u %d\n", (a >> 16) + (a & 1), (b >> 16) + (b & 1), (a >> 16) * (a & 3), r);
}
int main(void)
{
    integers();
    unsigned_values();
    promotions();
    wide();
    compound();
    increments();
    side_effects();
    register_pressure();
    /* The literals give 428571, 4294967295, 123456789000 and -2. */
    printf("folded %d %u %lld %d\n", 1000000 * 3 / 7, 0u - 1u, 123456789LL * 1000, -17 % 5);
    printf("done %d\n", first_failure);
    return first_failure;
}
