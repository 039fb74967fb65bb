/* Static data: addresses of objects, members, elements and functions in
 * static initialisers, an object named like its struct, casts to pointers
 * to arrays, tables of strings and of function pointers, const
 * tables, static objects inside functions that keep their values, large
 * zero-filled arrays, and data written at run time. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

/* Holds the line of the first failed CHECK, or 0, and is what main returns. main first checks the
   objects as their initialisers left them and only later writes to some, so checks of initial
   values must stay above those writes. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct entry { const char *name; int (*fn)(int); int weight; };
struct box { int a; int b[4]; struct { char tag; double v; } inner; };

int twice(int x) { return 2 * x; }
int thrice(int x) { return 3 * x; }

int base[8] = { 10, 20, 30, 40, 50, 60, 70, 80 };
int *middle = base + 4;
int *last = &base[7];
/* Points at the variable middle, not at base, so it follows when main later moves middle. */
int **handle = &middle;
struct box box = { 1, { 2, 3, 4, 5 }, { 'q', 2.5 } };
int *box_b2 = &box.b[2];
char *box_tag = &box.inner.tag;
double *box_v = &box.inner.v;
/* The last entry has a null fn, so callers must test fn before calling it. */
struct entry table[] = {
    { "twice", twice, 2 },
    { "thrice", thrice, 3 },
    { "none", 0, 0 },
};
int (*ops[])(int) = { twice, thrice, twice };
const char *const words[] = { "alpha", "beta", "gamma" };
const int primes[] = { 2, 3, 5, 7, 11, 13 };
char big_buffer[65536];
double weights[3] = { 0.5, 1.5 };
const char *greeting = "hello" + 1;
long long counters[4];
/* Views the eight ints of base as two rows of four: rows[1][0] is base[4], which is 50. */
int (*rows)[4] = (int (*)[4])base;
struct box *box_again = &box;
typedef int (*unary)(int);
static unary pick(int i)
{
    /* The index is masked to 0 or 1, so any i stays inside the array: pick(2) gives twice. */
    static const unary choices[] = { twice, thrice };
    return choices[i & 1];
}
unary (*picker)(int) = pick;

static int accumulate(int v)
{
    /* total and calls keep their values between calls. Adding 1, 2 and 3 in turn gives 1101, 3102
       and 6103, so the order of the calls in main matters. */
    static int total;
    static int calls = 100;
    total += v;
    calls++;
    return total * 1000 + calls;
}

int main(void)
{
    CHECK(*middle == 50 && *last == 80 && **handle == 50);
    CHECK(middle - base == 4);
    CHECK(*box_b2 == 4 && *box_tag == 'q' && *box_v == 2.5);
    CHECK(table[0].fn(5) == 10 && table[1].fn(5) == 15 && table[2].fn == 0);
    CHECK(table[1].name[2] == 'r' && table[1].weight == 3);
    CHECK(sizeof table / sizeof table[0] == 3);
    CHECK(ops[1](4) == 12 && ops[2] == twice);
    CHECK(words[2][1] == 'a' && primes[5] == 13);
    CHECK(weights[2] == 0.0 && weights[1] == 1.5);
    CHECK(greeting[0] == 'e');
    CHECK(rows[1][0] == 50 && rows[1][3] == 80 && sizeof *rows == 16);
    /* a and b take 20 bytes, inner starts at 24 to align its double, and its own 16 bytes make 40. */
    CHECK(box_again->b[3] == 5 && sizeof(struct box) == sizeof box && sizeof box == 40);
    CHECK(picker(1)(5) == 15 && pick(2)(5) == 10);
    int nonzero = 0;
    for (int i = 0; i < 65536; i++)
        nonzero += big_buffer[i] != 0;
    CHECK(nonzero == 0);
    big_buffer[65535] = 7;
    CHECK(big_buffer[65535] == 7);
    CHECK(accumulate(1) == 1101 && accumulate(2) == 3102 && accumulate(3) == 6103);
    middle = &base[1];
    CHECK(**handle == 20);
    counters[3] = 1LL << 50;
    CHECK(counters[3] == 1125899906842624LL && counters[0] == 0);
    int sum = 0;
    for (int i = 0; i < 3; i++)
        sum += table[i].weight * (table[i].fn ? table[i].fn(i + 1) : 100);
    /* twice(1) * 2 is 4 and thrice(2) * 3 is 18; the null entry uses 100, but its weight is 0. */
    CHECK(sum == 4 + 18 + 0);
    printf("static %d %d %s %s %g %d\n", *last, ops[0](21), words[1], greeting, *box_v, sum);
    printf("done %d\n", first_failure);
    return first_failure;
}
