/* float and double: arithmetic, comparisons (NaN included), conversions to
 * and from every integer width, negative zero, constants folded and
 * computed at run time. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

/* Double and float operations run on globals and constants, and the results are compared with ==.
   That works because the checked operands and results are mostly exact in binary, or are rounded
   the same way on both sides; inexact values such as a third are printed instead. NaN and negative
   zero are probed through comparisons and division, since an equality test alone does not show the
   sign of a zero. The first failed check supplies the exit status. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

double d_half = 0.5, d_three = 3.0, d_neg = -2.75, d_zero = 0.0;
float f_quarter = 0.25f, f_big = 16777216.0f;
int i_five = 5;
unsigned u_big = 4000000000u;
long long ll_big = 123456789012345LL;

double twice(double x) { return x * 2; }
float halve(float x) { return x / 2; }

static void arithmetic(void)
{
    double a = d_half, b = d_three;
    CHECK(a + b == 3.5);
    CHECK(b - a == 2.5);
    CHECK(a * b == 1.5);
    CHECK(b / a == 6.0);
    CHECK(-a == -0.5);
    CHECK(twice(d_neg) == -5.5);
    float f = f_quarter;
    CHECK(f * 4 == 1.0f);
    CHECK(halve(f) == 0.125f);
    CHECK(f + 0.25 == 0.5);
    /* An int operand is converted to float and the sum stays 4 bytes, while the double constant
       1.0 widens it to 8; sizeof evaluates none of them. */
    CHECK(sizeof(f + 1) == 4 && sizeof(f + 1.0) == 8 && sizeof(f * f) == 4);
    double third = 1.0 / 3.0;
    /* 17 significant digits identify any double and 9 any float, so a difference in the last bit
       shows. */
    printf("third %.17g %.9g\n", third, (float)third);
    printf("arith %g %g %g %g\n", a + b, a * d_neg, b / d_neg, (double)(f * 3));
    /* Constant operations are folded in the order written (the run-time
     * results would depend on the x87 precision in force). */
    printf("order %g %g\n", 1e16 + 1.0 - 1e16, 1e16 + (1.0 - 1e16));
}

/* float with float: the operations and compares stay in float. */
static void floats(void)
{
    /* a is 1.5 and b is 2.25, both exact, so the five results below are exact too. */
    float a = f_quarter * 6, b = f_quarter * 9;
    float sum = a + b, diff = a - b, neg = -a, prod = a * b, quot = b / a;
    CHECK(sum == 3.75f && diff == -0.75f && neg == -1.5f && prod == 3.375f && quot == 1.5f);
    CHECK(a <= b && !(a >= b) && b > a && !(a > b) && a < b && a != b);
    int branches = 0;
    if (a <= b) branches++;
    if (b >= a) branches++;
    /* Adds 10 rather than 1, so a branch wrongly taken cannot be mistaken for one of the two
       expected ones. */
    if (a > b) branches += 10;
    CHECK(branches == 2);
    printf("floats %g %g %g %g %g %d %d %d\n", sum, diff, neg, prod, quot, a <= b, a >= b, a > b);
}

static void comparisons(void)
{
    /* Zero divided by zero gives a NaN, which is unequal to everything, itself included. */
    double nan = d_zero / d_zero;
    CHECK(!(nan == nan));
    CHECK(nan != nan);
    CHECK(!(nan < 1.0) && !(nan > 1.0) && !(nan <= 1.0) && !(nan >= 1.0));
    int branches = 0;
    if (nan < 1.0) branches++;
    if (nan >= 1.0) branches++;
    /* Every ordered comparison with a NaN is false, so !(nan < 1.0) is true although nan >= 1.0 is
       not; the two cannot be exchanged. Only this branch adds to the count. */
    if (!(nan < 1.0)) branches += 10;
    CHECK(branches == 10);
    int k = 0;
    while (nan > 0.0 && k < 5) k++;
    CHECK(k == 0);
    CHECK((nan == nan ? 1 : 2) == 2);
    float fn = (float)nan;
    CHECK(fn != fn && !(fn < 0.0f));
    CHECK(d_half < d_three && d_three > d_neg && d_half <= 0.5 && d_half >= 0.5);
    CHECK(f_quarter < d_half);
    printf("cmp %d %d %d\n", d_half < d_three, nan == nan, d_neg > -3.0);
}

static void conversions(void)
{
    /* Conversion to an integer drops the fraction towards zero, so -2.75 gives -2, not -3. */
    CHECK((int)d_neg == -2);
    CHECK((int)3.99 == 3);
    CHECK((int)-3.99 == -3);
    CHECK((unsigned)3000000000.0 == 3000000000u);
    CHECK((double)u_big == 4000000000.0);
    CHECK((long long)1e15 == 1000000000000000LL);
    CHECK((double)ll_big == 123456789012345.0);
    CHECK((unsigned long long)1e19 == 10000000000000000000ULL);
    CHECK((char)65.7 == 'A');
    CHECK((short)-1234.5 == -1234);
    CHECK((float)i_five == 5.0f);
    /* The cast applies before the addition. As a float, 16777216 + 1 would round back to 16777216. */
    CHECK((double)f_big + 1 == 16777217.0);
    int i = d_three;
    CHECK(i == 3);
    double d = i_five;
    CHECK(d == 5.0);
    float g = d_half;
    CHECK(g == 0.5f);
    long long l = -d_three;
    CHECK(l == -3);
    unsigned char uc = 250.0;
    CHECK(uc == 250);
    /* The first value is -27.5 cut to -27; the second is 3000000000, which needs the unsigned
       range. */
    printf("conv %d %u %lld %g %g\n", (int)(d_neg * 10), (unsigned)(d_three * 1e9),
           (long long)(d_half * 1e12), (double)ll_big, (double)(float)0.1);
}

static void negative_zero(void)
{
    double z = -0.0;
    CHECK(z == 0.0);
    /* Negative zero equals 0.0, so the sign is read from the quotient, which is minus infinity. */
    CHECK(1.0 / z < 0);
    static double sz = -0.0;
    CHECK(1.0 / sz < 0);
    /* Negation must flip the sign bit; computing 0.0 - d_zero would give positive zero. */
    double m = -d_zero;
    CHECK(1.0 / m < 0);
    printf("zero %g %g\n", 1.0 / z, 1.0 / sz);
}

static void compound(void)
{
    double d = 10;
    d += 0.5; CHECK(d == 10.5);
    d -= 1; CHECK(d == 9.5);
    d *= 2; CHECK(d == 19);
    d /= 4; CHECK(d == 4.75);
    float f = 1;
    f += 0.5; CHECK(f == 1.5f);
    f *= f; CHECK(f == 2.25f);
    int i = 7;
    i += 0.9; CHECK(i == 7);
    i /= 2.0; CHECK(i == 3);
    double e = 1.0;
    e++;
    ++e;
    e--;
    CHECK(e == 2.0);
    printf("fcomp %g %g %d %g\n", d, f, i, e);
}

int main(void)
{
    arithmetic();
    floats();
    comparisons();
    conversions();
    negative_zero();
    compound();
    printf("folded %g %g %d\n", 1.5 * 4.0, 7.0 / 2, (int)(2.5 * 3));
    printf("done %d\n", first_failure);
    return first_failure;
}
