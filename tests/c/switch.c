/* switch: dense cases (jump tables), sparse cases (compare chains),
 * negative values, default anywhere, fall-through, nested switches, break
 * and continue of enclosing loops, char and 64-bit controlling values,
 * cases reached from inside blocks. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

/* Runs one small function per switch shape on chosen values and compares the results with known
   answers. CHECK stores the __LINE__ of the first condition that fails in first_failure and leaves
   it alone after that, so 0 means that nothing failed. main prints that value last and also
   returns it as the exit status. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

static int dense(int v)
{
    switch (v) {
    case 0: return 10;
    case 1: return 11;
    case 2: return 12;
    case 3: return 13;
    case 4: return 14;
    case 5: return 15;
    case 6: return 16;
    case 7: return 17;
    default: return -1;
    }
}

static int sparse(int v)
{
    switch (v) {
    case -1000000: return 1;
    case -5: return 2;
    case 7: return 3;
    case 1000: return 4;
    case 123456789: return 5;
    }
    /* With no default, a value that matches no case drops out of the switch: sparse(6) gives 0. */
    return 0;
}

static int mixed(int v)
{
    int r = 0;
    switch (v) {
    case -3: case -2: case -1: r = 1; break;
    case 0: case 1: case 2: case 3: case 4: case 5: r = 2; break;
    case 100: case 101: case 102: case 103: r = 3; break;
    case 500: r = 4; break;
    default: r = 5;
    }
    return r;
}

static int fallthrough(int v)
{
    int r = 0;
    switch (v) {
    case 1: r += 1;
    case 2: r += 10;
    /* Placed between the cases, default is still taken only when no label matches: 9 enters here
       and gives 100 + 1000 = 1100, while 3 skips it and gives 1000. */
    default: r += 100;
    case 3: r += 1000;
        break;
    case 4: r = -1;
    }
    return r;
}

static int wide(long long v)
{
    switch (v) {
    case 1: return 1;
    case 4294967296LL: return 2;
    case -4294967296LL: return 3;
    /* Its low 32 bits equal 1, so a comparison cut to 32 bits would confuse it with case 1. */
    case 4294967297LL: return 4;
    default: return 0;
    }
}

static int chars(char c)
{
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u': return 1;
    case ' ': return 2;
    case '\n': return 3;
    default: return 0;
    }
}

static int nested(int a, int b)
{
    switch (a) {
    case 1:
        switch (b) {
        case 1: return 11;
        case 2: return 12;
        }
        /* Reached when b matches no inner case, as in nested(1, 3); without it control would run
           on into case 2. */
        return 10;
    case 2:
        return 20;
    }
    return 0;
}

static int in_loop(void)
{
    int total = 0;
    for (int i = 0; i < 10; i++) {
        switch (i % 4) {
        /* Belongs to the for loop, so i = 0 and i = 4 skip the + 1000 after the switch. */
        case 0: continue;
        case 1: total += 1; break;
        case 2: total += 10; break;
        default:
            /* i = 3 adds 100, but i = 7 must leave switch and loop together, which break cannot
               do. The sum is 1001 + 1010 + 1100 + 1001 + 1010 = 5122. */
            if (i > 6)
                goto done;
            total += 100;
        }
        total += 1000;
    }
done:
    return total;
}

static int blocks(int v)
{
    int r = 0;
    switch (v) {
    case 0: {
        int local = 5;
        r = local;
        break;
    }
    case 1:
        if (r == 0) {
    /* The label lies inside the if body, so v = 2 enters without testing r. */
    case 2:
            r = 7;
        }
        break;
    }
    return r;
}

static int without_cases(int v)
{
    switch (v) {
    default:
        v++;
    }
    /* The body is an empty statement without labels, so v is evaluated and nothing runs. */
    switch (v)
        ;
    return v;
}

int main(void)
{
    int d = 0;
    /* Multiplying by 3 makes d depend on the order of the results too: -1, -4, -2 and so on up to
       73724. */
    for (int i = -2; i < 10; i++)
        d = d * 3 + dense(i);
    CHECK(dense(0) == 10 && dense(7) == 17 && dense(8) == -1 && dense(-1) == -1);
    CHECK(sparse(-1000000) == 1 && sparse(-5) == 2 && sparse(7) == 3 && sparse(1000) == 4 &&
          sparse(123456789) == 5 && sparse(6) == 0 && sparse(0) == 0);
    CHECK(mixed(-2) == 1 && mixed(-4) == 5 && mixed(3) == 2 && mixed(101) == 3 &&
          mixed(104) == 5 && mixed(500) == 4 && mixed(499) == 5);
    CHECK(fallthrough(1) == 1111 && fallthrough(2) == 1110 && fallthrough(3) == 1000 &&
          fallthrough(4) == -1 && fallthrough(9) == 1100);
    CHECK(wide(1) == 1 && wide(4294967296LL) == 2 && wide(-4294967296LL) == 3 &&
          wide(4294967297LL) == 4 && wide(0) == 0);
    CHECK(chars('e') == 1 && chars(' ') == 2 && chars('\n') == 3 && chars('z') == 0);
    CHECK(nested(1, 1) == 11 && nested(1, 2) == 12 && nested(1, 3) == 10 && nested(2, 1) == 20 &&
          nested(3, 3) == 0);
    CHECK(in_loop() == 5122);
    CHECK(blocks(0) == 5 && blocks(1) == 7 && blocks(2) == 7 && blocks(3) == 0);
    CHECK(without_cases(4) == 5);
    printf("switch %d %d %d %d %d\n", d, mixed(-1), fallthrough(2), in_loop(), wide(4294967297LL));
    printf("done %d\n", first_failure);
    return first_failure;
}
