// <new>: placement new of scalars, classes and arrays into storage the
// program owns (a local buffer, a static one, a heap block), the result
// being that storage; the one-parameter forms beside it stay the
// allocator's, called as new expressions and by name; the placement forms
// called by name hand the storage back.
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct counter {
    int value;
    int twice;
};

static double static_area[4];

int main()
{
    char local[64];
    memset(local, 0x55, sizeof local);
    int *pi = new (local) int(41);
    CHECK((void *)pi == (void *)local && *pi == 41);
    ++*pi;
    double *pd = new (local + 8) double(2.5);
    CHECK((char *)pd == local + 8 && *pd == 2.5 && *pi == 42);
    printf("scalars %d %.1f %d\n", *pi, *pd, (char *)pd - local);

    counter *pc = new (static_area) counter;
    pc->value = 7;
    pc->twice = 14;
    CHECK((void *)pc == (void *)static_area && ((int *)static_area)[1] == 14);
    printf("class %d %d\n", pc->value, pc->twice);

    void *block = malloc(10 * sizeof(int));
    int *arr = new (block) int[10];
    for (int k = 0; k < 10; k++)
        arr[k] = k * k;
    CHECK((void *)arr == block && arr[9] == 81);
    printf("array %d %d\n", arr[3], arr[9]);
    int step = 0;
    void *again = ::operator new(sizeof(int) + step++, block);
    void *array = operator new[](8, (char *)block + 4);
    (void)operator delete(again, block);
    CHECK(again == block && array == (char *)block + 4 && step == 1 && arr[1] == 1);
    printf("by name %d %d %d\n", again == block, (char *)array - (char *)block, step);
    free(block);

    int *heap = new int(5);
    int *many = new int[3];
    many[2] = *heap;
    void *raw = operator new(16);
    CHECK(raw != NULL && many[2] == 5);
    printf("allocator %d %d\n", *heap, many[2]);
    delete heap;
    delete[] many;
    (void)operator delete(raw);
    printf("first failure %d\n", first_failure);
    return first_failure;
}
