/*
 * Builds addresses and comparisons in many equivalent forms and mixes the values they yield into
 * unsigned numbers, which main prints. The helpers use static arrays and tables; scaled fills its
 * arrays before it reads them, and the comparison helpers read initialized tables. Alongside the
 * printed numbers, CHECK compares chosen values with known answers and stores the line of the
 * first mismatch in first_failure. A mismatch does not stop the run: main prints that line at the
 * end and returns it, so 0 means that no check failed.
 */
#define QVNOH
/* Addressing and narrow compares as the code generator folds them: indexes
 * scaled by shifts and constant factors into the address of global and
 * local arrays (register-variable indexes, a row times a column), products
 * of register variables with constants, register variables stored at every
 * width, char and short values of both signs compared with 0 by every
 * relation (also widened to unsigned), and the alignment of static doubles. */
int printf(const char *, ...);

static int first_failure;
/* The do/while wrapper makes the macro one statement that takes its own semicolon, even under an
   if without braces. */
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

static char pad1 = 1;              /* leaves the doubles below on their own alignment */
static double grid[7][9];
static long long wide[5];
static int ints[40];
static short shorts[40];
static signed char chars[8] = { 0, 1, -1, 127, -128, 2, -2, 0 };
static unsigned char uchars[6] = { 0, 1, 255, 128, 127, 0 };
static short svals[6] = { 0, 1, -1, 32767, -32768, 0 };
static unsigned short uvals[5] = { 0, 1, 65535, 32768, 0 };

static unsigned scaled(void)
{
    unsigned sum = 0;
    int i, j;
    for (i = 0; i < 40; i++) {
        ints[i] = i * 3 - 7;
        shorts[i] = (short)(i * -5);
    }
    /* Stopping at 36 keeps ints[i + 3] inside the array: the largest index is 38 of 40. */
    for (i = 0; i < 36; i++) {
        /* The shift counts bytes, so i = 5 reads at byte 20, which is ints[5], or 8. */
        sum = sum * 31 + (unsigned)*(int *)((char *)ints + (i << 2));
        sum = sum * 31 + (unsigned)*(short *)((char *)shorts + (i << 1));
        sum = sum * 31 + (unsigned)ints[(i << 1) >> 1] + (unsigned)ints[i + 3];
        /* Eight times i halved is again i * 4 bytes, the element already read through i << 2. */
        sum = sum * 31 + (unsigned)*(int *)((char *)ints + (i << 3) / 2);
        sum = sum * 31 + (unsigned)(i << 1) + (unsigned)(i << 2) + (unsigned)(i << 3) + (unsigned)(i << 4);
    }
    for (i = 0; i < 7; i++)
        for (j = 0; j < 9; j++)
            grid[i][j] = i * 10 + j + 0.5;
    /* Every element ends in .5, so doubling or quadrupling gives a whole number and the conversion
       drops nothing: 34.5 becomes 69 or 138. */
    for (i = 0; i < 7; i++)
        for (j = 0; j < 9; j++)
            sum = sum * 3 + (unsigned)(grid[i][j] * 2) + (unsigned)(grid[6 - i][8 - j] * 4);
    {
        int local[6][5], k;
        for (i = 0; i < 6; i++)
            for (k = 0; k < 5; k++)
                local[i][k] = i * 100 + k;
        /* The second index visits the columns in the order 0, 3, 1, 4, 2 while the rows run
           backwards. */
        for (i = 0; i < 6; i++)
            for (k = 0; k < 5; k++)
                sum = sum * 7 + (unsigned)local[i][k] + (unsigned)local[5 - i][(k * 3) % 5];
    }
    CHECK(grid[3][4] == 34.5 && grid[6][8] == 68.5);
    return sum;
}

static unsigned products(int a, int b)
{
    int i;
    unsigned sum = 0;
    /* The range gives negative, zero and positive products; at i = -3, x is -4800, y is -21 and z
       is 9. */
    for (i = -3; i < 4; i++) {
        int x = i * 1600, y = i * 7, z = i * -3, w = a * 100000, v = b * 3;
        sum = sum * 31 + (unsigned)x + (unsigned)y * 3 + (unsigned)z + (unsigned)w + (unsigned)v + (unsigned)(i * i);
        CHECK(x == i * 1600 && y == 7 * i && z == -(i * 3));
    }
    return sum;
}

struct mixed {
    char c;
    short s;
    int i;
    short t[3];
};

/* With n = 9, k takes the values 9, 46 and 231 and h takes 9, 26 and 77. Only element i of t is
   set in m[i], so the summing loop must read that same element. */
static unsigned stores(int n)
{
    struct mixed m[3];
    int i, k = n;
    short h = (short)n;
    unsigned sum = 0;
    for (i = 0; i < 3; i++) {
        m[i].i = k;
        m[i].s = h;
        m[i].t[i] = h;
        m[i].c = (char)k;
        k = k * 5 + 1;
        h = (short)(h * 3 - 1);
    }
    for (i = 0; i < 3; i++)
        sum = sum * 131 + (unsigned)m[i].i + (unsigned)m[i].s + (unsigned)m[i].t[i] + (unsigned)m[i].c;
    CHECK(m[0].i == n && m[1].i == n * 5 + 1);
    return sum;
}

static unsigned compares(void)
{
    unsigned mask = 0;
    int i;
    /* Each comparison shifts one bit in. For chars[0] the six results 1, 0, 0, 1, 0, 1 make 37,
       and the extra 3 makes it 40. */
    for (i = 0; i < 8; i++) {
        mask = mask * 2 + (chars[i] == 0);
        mask = mask * 2 + (chars[i] != 0);
        mask = mask * 2 + (chars[i] < 0);
        mask = mask * 2 + (chars[i] <= 0);
        mask = mask * 2 + (chars[i] > 0);
        mask = mask * 2 + (chars[i] >= 0);
        if (!chars[i]) mask += 3;
        if (chars[i] < 0) mask += 5;
    }
    for (i = 0; i < 6; i++) {
        mask = mask * 2 + (uchars[i] == 0);
        mask = mask * 2 + (uchars[i] > 0);
        mask = mask * 2 + (uchars[i] != 0);
        mask = mask * 2 + (uchars[i] <= 0);
        mask = mask * 2 + (svals[i] < 0);
        mask = mask * 2 + (svals[i] >= 0);
        mask = mask * 2 + (svals[i] > 0);
        mask = mask * 2 + (svals[i] == 0);
        if (uchars[i]) mask += 7;
    }
    for (i = 0; i < 5; i++) {
        mask = mask * 2 + (uvals[i] == 0);
        mask = mask * 2 + (uvals[i] > 0);
        mask = mask * 2 + ((unsigned)uvals[i] > 0u);
        /* The char is sign-extended before it becomes unsigned, so -1 turns into 4294967295 and
           counts as above 0. */
        mask = mask * 2 + ((unsigned)chars[i] > 0u);
        mask = mask * 2 + ((unsigned)chars[i] <= 0u);
    }
    CHECK(!chars[0] && chars[2] < 0 && uchars[2] > 0 && uchars[3] != 0 && svals[4] < 0 && uvals[3] > 0);
    return mask;
}

/* A char in memory widened to unsigned and compared with 0, its
 * neighbours not 0: only its own byte counts. */
static signed char zero_then_more[4] = { 0, 5, 6, 7 };
/* The same layout for a short: a 32-bit load of the first element would take in the 9 and look
   nonzero. */
static short szero_then_more[2] = { 0, 9 };

/* The eight results in order are 0, 1, 1, 1, 0, 1, 1, 0, which read as binary give 118. */
static unsigned unsigned_compares(void)
{
    unsigned mask = 0;
    mask = mask * 2 + ((unsigned)zero_then_more[0] > 0u);
    mask = mask * 2 + ((unsigned)zero_then_more[0] <= 0u);
    mask = mask * 2 + ((unsigned)zero_then_more[0] >= 0u);
    mask = mask * 2 + ((unsigned)zero_then_more[0] < 1u);
    mask = mask * 2 + ((unsigned)szero_then_more[0] > 0u);
    mask = mask * 2 + ((unsigned)szero_then_more[0] <= 0u);
    mask = mask * 2 + ((unsigned)zero_then_more[1] > 0u);
    mask = mask * 2 + ((unsigned)zero_then_more[1] <= 0u);
    return mask;
}

int main(void)
{
    unsigned a = scaled(), b = products(3, -4), c = stores(9), d = compares();
    /* An address divisible by 8 has its low three bits clear. grid[1][3] lies 12 doubles, or 96
       bytes, past the start, so it must share the alignment of the first element. */
    CHECK(((unsigned)&grid[0][0] & 7) == 0 && ((unsigned)&grid[1][3] & 7) == 0);
    CHECK(((unsigned)&wide[1] & 7) == 0 && pad1 == 1);
    /* Shifted right by 4 this leaves 0x12345678, which needs bits from the upper half and still
       fits an int. */
    wide[1] = 0x123456789LL;
    printf("addressing %u %u %u %u %d\n", a, b, c, d, (int)(wide[1] >> 4));
    printf("unsigned compares %u\n", unsigned_compares());
    printf("done %d\n", first_failure);
    return first_failure;
}
