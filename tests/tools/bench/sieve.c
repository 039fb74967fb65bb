/* Sieve of Eratosthenes over a byte array, repeated: byte loads and stores
 * in nested loops with a variable stride. */
#include "bench.h"

#define LIMIT 2000000
static char composite[LIMIT + 1];

static int count_primes(int limit)
{
    int i, j, count = 0;
    memset(composite, 0, (size_t)limit + 1);
    for (i = 2; i * i <= limit; i++)
        if (!composite[i])
            for (j = i * i; j <= limit; j += i)
                composite[j] = 1;
    for (i = 2; i <= limit; i++)
        if (!composite[i])
            count++;
    return count;
}

int main(void)
{
    unsigned sum = 0;
    int round;
    for (round = 0; round < 100; round++)
        sum = sum * 7 + (unsigned)count_primes(LIMIT - round * 1000);
    printf("sieve %u\n", sum);
    return 0;
}
