/* Enumerations: default and explicit values with their implicit
 * increments, negative and extreme values, anonymous and typedef'd
 * enumerations, enumerators in constant expressions (array sizes, case
 * labels, bit-field widths, static initialisers), enums in switch,
 * arithmetic and conditions, sizeof, enum members, parameters and
 * results, block-scope enumerations that hide outer names. Enum values
 * change only through a cast from int, which both languages take. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

enum color { RED, GREEN, BLUE };
enum steps { S_FIVE = 5, S_SIX, S_TEN = 10, S_ELEVEN, S_SUM = S_SIX + S_ELEVEN, S_AFTER };
enum negative { N_MINUS3 = -3, N_MINUS2, N_MINUS1, N_ZERO, N_ONE };
enum extreme { E_MIN = -2147483647 - 1, E_NEXT, E_MAX = 2147483647, E_HIGH = 0x7FFFFFF0, E_HIGH1 };
enum { ANON_A = 100, ANON_B, ANON_C = ANON_A * 3 };
enum same { SAME_X = 1, SAME_Y = 1, SAME_Z };
enum chars { CH_A = 'A', CH_B, CH_Z = 'Z' };
enum derived { D_P = 4, D_Q = D_P * 2, D_R = D_Q | D_P, D_S = ~D_P, D_T = (D_Q > D_P) ? 40 : 50 };
enum flags { F_READ = 1 << 0, F_WRITE = 1 << 1, F_EXEC = 1 << 2, F_ALL = F_READ | F_WRITE | F_EXEC, };
typedef enum { T_ONE = 1, T_TWO, T_THREE } tnum;
typedef enum shape { SQUARE = 4, TRIANGLE = 3, CIRCLE = 0 } shape_t;

struct item {
    enum color c;
    shape_t s;
    unsigned int width : T_THREE;   /* bit-field width from an enumerator */
    enum color bits : 3;            /* wide enough to hold BLUE signed or not */
    int tail;
};

static int table[BLUE + 1] = { 10, 20, 30 };
static enum color global_color = GREEN;
static enum color palette[3] = { BLUE, RED, GREEN };
static int lookup[F_ALL + 1];
static const int step_values[] = { S_FIVE, S_SIX, S_TEN, S_ELEVEN, S_SUM, S_AFTER };

static const char *color_name(enum color c)
{
    switch (c) {
    case RED: return "red";
    case GREEN: return "green";
    case BLUE: return "blue";
    }
    return "?";
}

static int sides(shape_t s)
{
    switch (s) {
    case SQUARE:
    case TRIANGLE:
        return (int)s;
    default:
        return 0;
    }
}

static enum color next_color(enum color c)
{
    return c == BLUE ? RED : (enum color)(c + 1);
}

static int classify(int v)
{
    switch (v) {
    case N_MINUS3: return 1;
    case N_ZERO: return 2;
    case E_MIN: return 3;
    case E_MAX: return 4;
    case CH_Z: return 5;
    case ANON_C: return 6;
    default: return 0;
    }
}

static tnum twice(tnum t) { return (tnum)(t * 2); }

int main(void)
{
    /* Values and implicit increments. */
    CHECK(RED == 0 && GREEN == 1 && BLUE == 2);
    CHECK(S_FIVE == 5 && S_SIX == 6 && S_TEN == 10 && S_ELEVEN == 11 && S_SUM == 17 && S_AFTER == 18);
    CHECK(N_MINUS3 == -3 && N_MINUS2 == -2 && N_MINUS1 == -1 && N_ZERO == 0 && N_ONE == 1);
    CHECK(E_MIN < 0 && E_MIN == -2147483647 - 1 && E_NEXT == -2147483647);
    CHECK(E_MAX == 2147483647 && E_MAX > 0 && E_HIGH1 == 0x7FFFFFF1);
    CHECK(ANON_A == 100 && ANON_B == 101 && ANON_C == 300);
    CHECK(SAME_X == SAME_Y && SAME_Z == 2);
    CHECK(CH_A == 65 && CH_B == 'B' && CH_Z == 90);
    CHECK(D_Q == 8 && D_R == 12 && D_S == -5 && D_T == 40);
    CHECK(F_ALL == 7 && (F_ALL & F_WRITE) && !(F_READ & F_EXEC));
    CHECK(T_ONE == 1 && T_THREE == 3 && SQUARE == 4 && CIRCLE == 0);

    /* sizeof of enumerations, enumerators and enum objects. */
    enum color c = BLUE;
    tnum t = T_TWO;
    CHECK(sizeof(enum color) == 4 && sizeof(tnum) == 4 && sizeof(shape_t) == sizeof(int));
    CHECK(sizeof RED == sizeof(int) && sizeof c == 4 && sizeof palette == 12);
    CHECK(sizeof table / sizeof table[0] == 3 && sizeof lookup == 8 * sizeof(int));

    /* Arithmetic, comparisons and conversions. */
    int i = c + 1;
    CHECK(i == 3 && c * 10 == 20 && -c == -2 && (c << 3) == 16 && c % 2 == 0);
    CHECK(GREEN + BLUE * 2 == 5 && N_MINUS2 * N_MINUS1 == 2 && E_MAX - 1 == 2147483646);
    CHECK(c > GREEN && GREEN >= GREEN && RED < c && c != RED);
    double d = c / 4.0;
    CHECK(d == 0.5);
    long long wide = E_MAX;
    wide += 1;
    CHECK(wide == 2147483648LL);
    unsigned int u = E_MIN;
    CHECK(u == 0x80000000u);
    char small = CH_Z;
    CHECK(small == 'Z');
    c = (enum color)1;
    CHECK(c == GREEN);
    c = (enum color)(c + 1);
    CHECK(c == BLUE);
    int mask = F_READ;
    mask |= F_EXEC;
    CHECK(mask == 5 && (mask & ~F_READ) == F_EXEC);
    CHECK(!RED && GREEN && (c ? 1 : 0) && (RED || N_ZERO ? 0 : 1));
    enum color e2 = c == BLUE ? RED : GREEN;
    CHECK(e2 == RED);

    /* Enumerators as constants: array sizes, indexes, case labels. */
    int counts[BLUE + 1] = { 0 };
    counts[GREEN] = 7;
    CHECK(sizeof counts == 3 * sizeof(int) && counts[1] == 7 && table[BLUE] == 30);
    CHECK(classify(-3) == 1 && classify(0) == 2 && classify(-2147483647 - 1) == 3);
    CHECK(classify(2147483647) == 4 && classify('Z') == 5 && classify(300) == 6 && classify(1) == 0);
    CHECK(step_values[4] == 17 && step_values[5] == 18);

    /* Enums in switch, as parameters and results. */
    CHECK(sides(SQUARE) == 4 && sides(TRIANGLE) == 3 && sides(CIRCLE) == 0);
    enum color walk = RED;
    int n;
    for (n = 0; n < 7; n++)
        walk = next_color(walk);
    CHECK(walk == GREEN);
    CHECK(twice(t) == 4 && twice(T_ONE) == T_TWO);

    /* Enum members of structs, static data and pointers to enums. */
    struct item it = { BLUE, TRIANGLE, 5, GREEN, -1 };
    CHECK(it.c == BLUE && it.s == TRIANGLE && it.width == 5 && it.bits == GREEN && it.tail == -1);
    it.bits = BLUE;
    CHECK(it.bits == BLUE && it.bits + 1 == 3 && it.width == 5);
    it.width = 9;                   /* three bits keep 1 */
    CHECK(it.width == 1);
    enum color *pc = &it.c;
    *pc = RED;
    CHECK(it.c == RED && global_color == GREEN && palette[0] == BLUE && palette[2] == GREEN);
    global_color = palette[0];
    CHECK(global_color == BLUE);
    lookup[F_ALL] = F_WRITE;
    CHECK(lookup[7] == 2 && lookup[0] == 0);

    /* A block-scope enumeration hides outer names until the block ends. */
    int hidden = 1;
    {
        enum { hidden = 7, RED_INNER = RED + 40 };
        CHECK(hidden == 7 && RED_INNER == 40);
    }
    CHECK(hidden == 1);
    {
        enum local { L_A = 3, L_B };
        enum local l = L_B;
        CHECK(l == 4 && sizeof l == 4);
    }

    printf("enums %d %d %d %d %d %d\n", S_SUM, N_MINUS2, E_MIN, E_MAX, D_S, F_ALL);
    printf("%s %s %s %d %d %d\n", color_name(RED), color_name(walk), color_name(next_color(BLUE)),
           sides(SQUARE), (int)sizeof(enum color), ANON_C);
    printf("done %d\n", first_failure);
    return first_failure;
}
