/* Sorting: a hand-written quicksort of ints, then the C run time's qsort
 * with a compiled comparison callback, over the same pseudo-random data. */
#include "bench.h"

#define COUNT 200000
static int data[COUNT], copy[COUNT];

static void quicksort(int *v, int lo, int hi)
{
    while (lo < hi) {
        int pivot = v[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        /* The pivot's value stops both scans inside the range. Equal elements are swapped too, so
           i and j move on every pass. */
        while (i <= j) {
            while (v[i] < pivot)
                i++;
            while (v[j] > pivot)
                j--;
            if (i <= j) {
                int t = v[i];
                v[i] = v[j];
                v[j] = t;
                i++;
                j--;
            }
        }
        /* Recursing into the smaller part and looping on the larger keeps the depth near log2 of
           the count, about 18 for 200000 elements. */
        if (j - lo < hi - i) {
            quicksort(v, lo, j);
            lo = i;
        } else {
            quicksort(v, i, hi);
            hi = j;
        }
    }
}

static int compare(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    /* Subtracting could overflow for ints of opposite sign; the comparisons yield just -1, 0 or 1. */
    return x < y ? -1 : x > y;
}

int main(void)
{
    unsigned seed = 1, sum = 0;
    int round, i;
    for (round = 0; round < 12; round++) {
        for (i = 0; i < COUNT; i++) {
            /* The seed carries over between rounds, so each round sorts new data. */
            seed = seed * 1664525u + 1013904223u;
            data[i] = (int)(seed >> 4);
            copy[i] = data[i];
        }
        quicksort(data, 0, COUNT - 1);
        qsort(copy, COUNT, sizeof copy[0], compare);
        for (i = 0; i < COUNT; i++) {
            /* A disagreement between the two sorts alters the printed sum. */
            if (data[i] != copy[i])
                sum += 1000003u;
            sum = sum * 3 + (unsigned)data[i] * (unsigned)(i & 15);
        }
    }
    printf("sort %u\n", sum);
    return 0;
}
