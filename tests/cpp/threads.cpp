#define QVNOH
// Threads through the Windows API, imported with a DLL import block: start
// routines (stdcall, removing their argument) run on threads of their own,
// two at once, one calling qsort with a comparator from its thread; exit
// codes and the data the threads wrote are read back after they end.
#ifndef __GNUC__
#define __stdcall stdcall
#endif
extern "C" int printf(const char *, ...);
extern "C" void qsort(void *, unsigned, unsigned, int (*)(const void *, const void *));

#pragma lib("kernel32.dll")
extern "C" {
void *__stdcall CreateThread(void *, unsigned, unsigned(__stdcall *)(void *), void *, unsigned, unsigned *);
unsigned __stdcall WaitForSingleObject(void *, unsigned);
int __stdcall CloseHandle(void *);
int __stdcall GetExitCodeThread(void *, unsigned *);
}

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

static int squares[8];
static int sorted[6] = { 5, 3, 9, 1, 7, 2 };

static unsigned __stdcall fill(void *arg)
{
    int k = *(int *)arg, i;
    for (i = 0; i < 8; i++)
        squares[i] = (i + k) * (i + k);
    return 40 + k;
}

static int by_value(const void *a, const void *b)
{
    return *(const int *)a - *(const int *)b;
}

static unsigned __stdcall sort(void *arg)
{
    qsort(arg, 6, sizeof(int), by_value);
    return 7;
}

int main(void)
{
    int k = 2, i;
    unsigned a = 0, b = 0;
    void *t1 = CreateThread(0, 0, fill, &k, 0, 0);
    void *t2 = CreateThread(0, 0, sort, sorted, 0, 0);
    CHECK(t1 != 0 && t2 != 0);
    WaitForSingleObject(t1, 0xFFFFFFFFu);
    WaitForSingleObject(t2, 0xFFFFFFFFu);
    CHECK(GetExitCodeThread(t1, &a) && a == 42);
    CHECK(GetExitCodeThread(t2, &b) && b == 7);
    CloseHandle(t1);
    CloseHandle(t2);
    printf("exit codes %u %u\nsquares", a, b);
    for (i = 0; i < 8; i++)
        printf(" %d", squares[i]);
    printf("\nsorted");
    for (i = 0; i < 6; i++)
        printf(" %d", sorted[i]);
    printf("\n");
    CHECK(squares[7] == 81 && sorted[0] == 1 && sorted[5] == 9);
    return first_failure;
}
