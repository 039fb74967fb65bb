// Class operands of && and ||: a class with a conversion function takes part
// as its truth value, left or right, beside constants and other classes, in
// conditions and loops, with the right operand skipped as it must be (the
// calls counted); an operator function of && for a class is still preferred.
#include <stdio.h>

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct flag { int v; operator bool() const { return v != 0; } };
struct number { int v; operator int() const { return v; } };
struct joined { int v; };
int operator&&(const joined &a, const joined &b) { return 7 + a.v + b.v; }

static int calls;
static flag make(int v)
{
    calls++;
    flag f;
    f.v = v;
    return f;
}

int main()
{
    flag t = { 1 }, f = { 0 };
    number p = { 5 }, z = { 0 };
    int r1 = t && f, r2 = t || f, r3 = f || t, r4 = f && t;
    int r5 = 1 && t, r6 = 0 || f, r7 = t && 2, r8 = p && t, r9 = z || f;
    CHECK(!r1 && r2 && r3 && !r4 && r5 && !r6 && r7 && r8 && !r9);
    printf("%d %d %d %d %d %d %d %d %d\n", r1, r2, r3, r4, r5, r6, r7, r8, r9);
    calls = 0;
    int r10 = make(0) && make(1);
    int c10 = calls;
    calls = 0;
    int r11 = make(1) || make(1);
    int c11 = calls;
    calls = 0;
    int r12 = make(1) && make(0) || make(1);
    int c12 = calls;
    CHECK(!r10 && c10 == 1 && r11 && c11 == 1 && r12 && c12 == 3);
    printf("%d %d %d %d %d %d\n", r10, c10, r11, c11, r12, c12);
    joined x = { 1 }, y = { 2 };
    int r13 = x && y;
    CHECK(r13 == 10);
    int n = 0;
    if (t && p)
        n += 1;
    if (f || z)
        n += 10;
    while (t && n < 3)
        n++;
    for (int i = 0; p && i < 2 && !f; i++)
        n += 100;
    CHECK(n == 203);
    printf("%d %d\n", r13, n);
    printf("first failure %d\n", first_failure);
    return first_failure;
}
