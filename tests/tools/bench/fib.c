/* Recursion: the naive Fibonacci numbers and the Takeuchi function, calls
 * with one and three arguments that do almost nothing else. */
#include "bench.h"

static int fib(int n)
{
    return n < 2 ? n : fib(n - 1) + fib(n - 2);
}

static int tak(int x, int y, int z)
{
    if (y >= x)
        return z;
    return tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y));
}

int main(void)
{
    unsigned sum = 0;
    int i;
    for (i = 0; i < 4; i++)
        sum = sum * 31 + (unsigned)fib(34 + i);
    for (i = 0; i < 9; i++)
        sum = sum * 31 + (unsigned)tak(22 + i % 3, 14, 6);
    printf("fib %u\n", sum);
    return 0;
}
