/* The mathematical functions over a table of arguments (read from data, so
 * that neither compiler folds the calls), the exact ones compared exactly,
 * the others printed to 12 digits; special values and the splitting
 * functions frexp, modf and ldexp. The reference build takes several of
 * these functions from its own library rather than msvcrt's, so the
 * arguments avoid the cases where the two may differ (results near a
 * cancellation, the sign of a zero fraction, values below double range). */
#include <float.h>
#include <math.h>
#include <stdio.h>

/* Runs the math functions over fixed argument tables and judges them in two ways: results that are
   known exactly go through CHECK, and the rest are printed. CHECK stores the line number of the
   first condition that fails and ignores later ones, and main prints and returns that number, so 0
   means every check held. The groups share only that variable, but the order in which main calls
   them fixes the order of the output. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

double args[] = { 0.0, 0.5, 1.0, 2.0, 10.0, -0.75, 3.0, 100.25, 1e-3 };
#define ARG_COUNT ((int)(sizeof args / sizeof args[0]))

typedef double (*unary)(double);

/* positive limits a row to arguments above 0, and unit limits it to -1 through 1; with neither
   flag the function gets the whole of args. sqrt is marked positive too, so its row leaves out 0. */
static const struct { const char *name; unary fn; int positive; int unit; } unary_rows[] = {
    { "sqrt", sqrt, 1, 0 }, { "exp", exp, 0, 0 }, { "log", log, 1, 0 }, { "log10", log10, 1, 0 },
    { "sin", sin, 0, 0 }, { "cos", cos, 0, 0 }, { "tan", tan, 0, 0 }, { "asin", asin, 0, 1 },
    { "acos", acos, 0, 1 }, { "atan", atan, 0, 0 }, { "sinh", sinh, 0, 0 }, { "cosh", cosh, 0, 0 },
    { "tanh", tanh, 0, 0 }, { "floor", floor, 0, 0 }, { "ceil", ceil, 0, 0 }, { "fabs", fabs, 0, 0 },
};

static void unary_table(void)
{
    int r, i;
    for (r = 0; r < (int)(sizeof unary_rows / sizeof unary_rows[0]); r++) {
        printf("%s", unary_rows[r].name);
        for (i = 0; i < ARG_COUNT; i++) {
            double x = args[i];
            /* A skipped argument prints nothing, so rows differ in length: log prints 7 of the 9
               values, asin only 5 (0, 0.5, 1, -0.75 and 0.001). */
            if ((unary_rows[r].positive && x <= 0) || (unary_rows[r].unit && (x > 1 || x < -1)))
                continue;
            printf(" %.12g", unary_rows[r].fn(x));
        }
        printf("\n");
    }
}

double pow_args[][2] = { { 2, 10 }, { 2, -2 }, { 9, 0.5 }, { -8, 3 }, { 10, 0 }, { 0, 0 }, { 1.5, 2.5 }, { -2, 0.5 } };
/* The result takes the sign of the first operand: fmod(-7, 3) is -1 but fmod(7, -3) is 1. */
double fmod_args[][2] = { { 7, 3 }, { -7, 3 }, { 7, -3 }, { 5.5, 1.25 }, { 1, 0.1 }, { 0, 2 } };
double atan2_args[][2] = { { 1, 1 }, { 1, -1 }, { -1, -1 }, { -1, 1 }, { 0, -1 }, { 0, 1 }, { 1, 0 } };

static void binary_tables(void)
{
    int i;
    printf("pow");
    for (i = 0; i < (int)(sizeof pow_args / sizeof pow_args[0]); i++) {
        double v = pow(pow_args[i][0], pow_args[i][1]);
        /* Only a NaN differs from itself; here that is pow(-2, 0.5). It is printed as a fixed word
           because run times spell NaN differently, and printf ignores the unused argument. */
        printf(v != v ? " nan" : " %.12g", v);
    }
    printf("\nfmod");
    for (i = 0; i < (int)(sizeof fmod_args / sizeof fmod_args[0]); i++)
        printf(" %.12g", fmod(fmod_args[i][0], fmod_args[i][1]));
    printf("\natan2");
    for (i = 0; i < (int)(sizeof atan2_args / sizeof atan2_args[0]); i++)
        printf(" %.12g", atan2(atan2_args[i][0], atan2_args[i][1]));
    printf("\n");
    CHECK(pow(2, 10) == 1024 && pow(10, 0) == 1 && pow(-8, 3) == -512);
    CHECK(fmod(7, 3) == 1 && fmod(-7, 3) == -1 && fmod(5.5, 1.25) == 0.5);
}

double exact_args[] = { 2.5, -2.5, 0.0, 1e300, -1e-300, 7.0, 123456.789 };

static void exact(void)
{
    int i;
    for (i = 0; i < (int)(sizeof exact_args / sizeof exact_args[0]); i++) {
        double x = exact_args[i], whole;
        int e;
        /* m has a magnitude from 0.5 up to but not including 1, and x is m times 2 to the power e:
           2.5 gives 0.625 and 2. Scaling by a power of two loses no bits here, so ldexp must
           restore x exactly. */
        double m = frexp(x, &e);
        /* Both parts carry the sign of x: -2.5 splits into -2 and -0.5, while floor(-2.5) is -3. */
        double frac = modf(x, &whole);
        CHECK(ldexp(m, e) == x);
        CHECK(whole + frac == x);
        printf("split %g: frexp %.17g %d modf %.17g %.17g floor %g ceil %g\n", x, m, e, whole, frac, floor(x),
               ceil(x));
    }
    CHECK(sqrt(144.0) == 12.0 && sqrt(2.0) * sqrt(2.0) != 2.0);
    CHECK(floor(-0.5) == -1.0 && ceil(-0.5) == 0.0 && floor(3.0) == 3.0);
    CHECK(fabs(-3.5) == 3.5 && fabs(3.5) == 3.5);
    /* 2 to the power 1023 is the largest power of two a double holds, and -1074 gives the smallest
       subnormal, which must not become 0. */
    CHECK(ldexp(1.0, 1023) == 8.98846567431158e307 && ldexp(1.0, -1074) > 0);
    CHECK(ldexp(3.0, 2) == 12.0 && ldexp(-1.0, 0) == -1.0);
    CHECK(hypot(3.0, 4.0) == 5.0);
}

static void specials(void)
{
    double inf = HUGE_VAL;
    /* volatile forces a read at run time, so the argument of log is not known to the compiler. */
    volatile double zero = 0.0;
    CHECK(inf > DBL_MAX && -inf < -DBL_MAX);
    CHECK(exp(1000.0) == inf && exp(-1000.0) == 0.0);
    CHECK(log(zero) == -inf);
    double nan = sqrt(-1.0);
    CHECK(nan != nan);
    CHECK(atan(inf) == atan2(1.0, 0.0));
    CHECK(floor(inf) == inf && fabs(-inf) == inf);
    printf("limits %g %g %g %d %d\n", DBL_MAX, DBL_MIN, DBL_EPSILON, DBL_DIG, DBL_MANT_DIG);
    printf("float limits %g %g %g %d\n", (double)FLT_MAX, (double)FLT_MIN, (double)FLT_EPSILON, FLT_DIG);
    /* DBL_EPSILON is the gap from 1 to the next double; a quarter of it is less than half that
       gap, so the sum rounds back to 1. */
    CHECK(1.0 + DBL_EPSILON != 1.0 && 1.0 + DBL_EPSILON / 4 == 1.0);
}

/* The C99 functions and macros the run time lacks under these names. */
double rounding_args[] = { 2.5, -2.5, 3.49, -3.51, 0.5, -0.0, 1e15 + 0.5, 7.0 };

static void c99(void)
{
    int i;
    for (i = 0; i < (int)(sizeof rounding_args / sizeof rounding_args[0]); i++) {
        double x = rounding_args[i];
        /* round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3, where trunc gives 2
           and -2. */
        printf("round %g: %g %g %ld %lld\n", x, round(x), trunc(x), lround(x), llround(x));
    }
    printf("fmin %g %g fmax %g %g\n", fmin(1.5, -2.0), fmin(-0.5, 3.0), fmax(1.5, -2.0), fmax(-7.0, -8.0));
    printf("cbrt %.12g %.12g log2 %.12g %.12g\n", cbrt(27.0), cbrt(-2.0), log2(1024.0), log2(10.0));
    CHECK(cbrt(27.0) == 3.0 && log2(8.0) == 3.0 && trunc(-1.7) == -1.0 && round(-0.4) == 0.0);
    double inf = INFINITY, nan = NAN;
    CHECK(inf == HUGE_VAL && inf > 1e308 && nan != nan && !(nan < inf));
    /* When one operand is a NaN the other is returned; the two calls put the NaN in different
       positions. */
    CHECK(fmax(nan, 2.0) == 2.0 && fmin(2.0, nan) == 2.0);
    CHECK(copysign(3.0, -0.5) == -3.0 && fdim(5.0, 3.0) == 2.0 && fdim(3.0, 5.0) == 0.0);
    /* sizeof looks only at the type of the call, which shows that sqrtf returns float, not double. */
    CHECK(sqrtf(16.0f) == 4.0f && sizeof(sqrtf(2.0f)) == sizeof(float));
    printf("float %.6g %.6g\n", (double)sqrtf(2.0f), (double)expf(1.0f));
}

int main(void)
{
    unary_table();
    c99();
    binary_tables();
    exact();
    specials();
    printf("done %d\n", first_failure);
    return first_failure;
}
