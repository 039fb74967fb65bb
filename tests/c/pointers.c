/* Pointers and arrays: arithmetic and differences, arrays of any
 * dimension, pointers to pointers, pointers to arrays, void pointers,
 * function pointers and calls through them, const pointers, comparisons. */
#ifdef QVNOH
int printf(const char *, ...);
unsigned int strlen(const char *);
#else
#include <stdio.h>
#include <string.h>
#endif

#ifdef __GNUC__
#include <stddef.h>
#include <stdbool.h>
#endif

/* Holds the line of the first CHECK that failed, or 0. Later failures do not overwrite it, and
   main returns it as the result of the program. No group relies on data left by another, so a
   failure can be studied in its own function. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

/* Element i holds i squared, so a value read through a pointer tells which index was reached: 49
   means index 7. */
int table[10] = { 0, 1, 4, 9, 16, 25, 36, 49, 64, 81 };
int grid[3][4];
char cube[2][3][4];
const char *names[] = { "zero", "one", "two", "three" };

int square(int x) { return x * x; }
int negate(int x) { return -x; }
int apply(int (*f)(int), int v) { return f(v); }
/* pick takes which and returns a pointer to a function from int to int; the trailing (int) belongs
   to the returned type. Any nonzero which selects square. */
int (*pick(int which))(int) { return which ? square : negate; }
typedef int (*binary_op)(int, int);
int add(int a, int b) { return a + b; }
int sub(int a, int b) { return a - b; }
binary_op binops[] = { add, sub };
int at(int (**fs)(int), int i, int v) { return fs[i](v); }
/* h receives f as an argument and is itself called twice: twice(apply, square, 3) computes 9 first
   and then 81. */
int twice(int (*h)(int (*)(int), int), int (*f)(int), int v) { return h(f, h(f, v)); }

static void arithmetic(void)
{
    int *p = table;
    int *q = &table[7];
    CHECK(*p == 0 && *q == 49);
    CHECK(q - p == 7);
    CHECK(p + 7 == q);
    CHECK(*(p + 3) == 9 && p[4] == 16 && *(5 + p) == 25);
    CHECK(*(q - 2) == 25);
    p += 2;
    CHECK(*p == 4);
    p++;
    CHECK(*p == 9);
    --p;
    CHECK(*p == 4);
    CHECK(p < q && q > p && p != q && !(p == q) && p <= q);
    long long *lp = (long long *)0 + 3;
    CHECK((char *)lp - (char *)0 == 24);
    double arr[4];
    CHECK(&arr[3] - &arr[0] == 3);
    /* The cast to char * makes the difference count bytes, 3 elements of 8 bytes, where the check
       above counts elements. */
    CHECK((char *)&arr[3] - (char *)&arr[0] == 24);
    int *null = 0;
    CHECK(!null && null == 0);
    /* p has ended at table + 2, so this prints 5, 81 and 9. */
    printf("ptr %d %d %d\n", (int)(q - p), *(table + 9), p[1]);
}

static void dimensions(void)
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++)
            grid[i][j] = i * 10 + j;
    CHECK(grid[2][3] == 23 && grid[1][0] == 10);
    CHECK(sizeof(grid) == 48 && sizeof(grid[0]) == 16 && sizeof(grid[0][0]) == 4);
    /* grid decays to a pointer to its first row, not to an int, so adding 1 to row moves by a
       whole row of 16 bytes. */
    int (*row)[4] = grid;
    CHECK(row[1][2] == 12);
    row++;
    CHECK((*row)[3] == 13);
    int *flat = &grid[0][0];
    /* Rows lie one after another, so index 9 is 2 * 4 + 1, which is grid[2][1]. */
    CHECK(flat[9] == 21);
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 4; k++)
                cube[i][j][k] = (char)(i * 100 + j * 10 + k);
    CHECK(cube[1][2][3] == 123 && cube[0][1][2] == 12);
    CHECK(sizeof(cube) == 24 && sizeof(cube[1]) == 12);
    char (*plane)[3][4] = cube;
    CHECK(plane[1][1][1] == 111);
    int local[2][2] = { { 1, 2 }, { 3, 4 } };
    int sum = 0;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            sum += local[i][j] * (i + 1);
    /* The first row counts once and the second twice: (1 + 2) + (3 + 4) * 2. */
    CHECK(sum == 17);
    printf("dims %d %d %d\n", grid[1][3], cube[1][0][2], sum);
}

static void indirection(void)
{
    int x = 5;
    int *px = &x;
    /* Storing through **ppx changes the int, while storing through *ppx changes px itself. After
       px is turned to y, x keeps its 10. */
    int **ppx = &px;
    **ppx = 7;
    CHECK(x == 7);
    *px += 3;
    CHECK(x == 10);
    int y = 1;
    *ppx = &y;
    CHECK(*px == 1);
    const char **pn = names;
    CHECK(strlen(pn[3]) == 5 && pn[1][0] == 'o');
    CHECK(*(*(pn + 2) + 1) == 'w');
    void *v = &x;
    int *back = (int *)v;
    CHECK(*back == 10);
    char *bytes = (char *)&x;
    /* Finding 10 in the first byte relies on little-endian storage. */
    CHECK(bytes[0] == 10 && bytes[1] == 0);
    const int c = 42;
    const int *pc = &c;
    CHECK(*pc == 42);
    /* The const applies to the pointer: fixed cannot be turned elsewhere, but x can be changed
       through it. pc is the reverse, a pointer that may move over an int it may not change. */
    int *const fixed = &x;
    *fixed = 11;
    CHECK(x == 11);
    printf("ind %d %d %s\n", x, **ppx, names[2]);
}

static void functions(void)
{
    int (*f)(int) = square;
    CHECK(f(4) == 16);
    CHECK((*f)(5) == 25);
    f = &negate;
    CHECK(f(4) == -4);
    CHECK(apply(square, 6) == 36 && apply(negate, 6) == -6);
    CHECK(pick(1)(3) == 9 && pick(0)(3) == -3);
    int (*ops[2])(int) = { square, negate };
    CHECK(ops[0](7) == 49 && ops[1](7) == -7);
    CHECK(f != 0 && f == negate && ops[0] != ops[1]);
    CHECK(at(ops, 1, 5) == -5 && twice(apply, square, 3) == 81);
    binary_op b = binops[1];
    CHECK(b(9, 4) == 5 && binops[0](2, 3) == 5 && sizeof(binops) == 2 * sizeof(b));
    int (*g)(int) = f == negate ? square : 0;
    /* f still holds negate, so g becomes square and not the null pointer, and the second
       conditional calls negate. */
    CHECK(g(3) == 9 && (f != negate ? square : negate)(2) == -2);
    void *vp = (void *)square;
    /* The pointer is cast back to its real function type before the call, since void * carries no
       signature to call by. */
    CHECK(((int (*)(int))vp)(7) == 49 && ((binary_op)(void *)add)(2, 2) == 4);
    /* These sizes hold only on a target with 4-byte pointers. */
    CHECK(sizeof(int (*)(int)) == 4 && sizeof(int (*)[5]) == 4 && sizeof(binary_op) == 4);
    int (*rows)[4] = (int (*)[4])grid;
    CHECK(rows == grid);
    printf("fun %d %d\n", ops[0](9), apply(pick(0), 8));
}

static void strings(void)
{
    const char *s = "hello";
    CHECK(s[0] == 'h' && s[4] == 'o' && s[5] == 0);
    CHECK("abc"[1] == 'b');
    CHECK(sizeof("abc") == 4);
    char buf[8];
    char *d = buf;
    const char *t = "copy";
    /* The value of the assignment is the character just copied, so the loop ends only after the
       terminating zero is stored. d then stands one past that zero, which is why d - buf is 5 for
       a four-letter word. */
    while ((*d++ = *t++))
        ;
    CHECK(buf[3] == 'y' && buf[4] == 0 && strlen(buf) == 4);
    CHECK(d - buf == 5);
    const short *w = (const short *)L"wide";
    /* Reading the wide string as shorts relies on a 16-bit wchar_t; so does the size of 6 below,
       three units with the terminator. */
    CHECK(w[0] == 'w' && w[3] == 'e' && w[4] == 0);
    CHECK(sizeof(L"ab") == 6);
    /* arrays of different bounds (and a literal) meet as pointers */
    char small[3] = "xy";
    int yes = buf[0] == 'c';
    CHECK((yes ? buf : "lit")[0] == 'c' && strlen(!yes ? buf : "lit") == 3);
    CHECK((yes ? small : buf)[1] == 'y' && strlen(!yes ? small : buf) == 4);
    printf("str %s %s %d %s\n", s, buf, (int)strlen("twelve chars"), yes ? small : "lit");
}

/* Arrays of wchar_t and bool keep their element type: they decay to
 * pointers of that type. */
static wchar_t wide_table[4];
static bool flags[3];
/* Stores n letters from 'a' on, with no terminator, and returns the last one: 'c' for n = 3. n
   must be at least 1, because p[n - 1] is read. */
static int fill_wide(wchar_t *p, int n)
{
    for (int i = 0; i < n; i++)
        p[i] = (wchar_t)('a' + i);
    return p[n - 1];
}
/* Needs two elements, the first of them false. The result 1 then shows that the store reached
   element 1 and left element 0 alone. */
static int set_flag(bool *b) { b[1] = true; return b[0] + b[1]; }

/* Typedefs of them keep the element type too. */
typedef wchar_t wide_char;
typedef wide_char *wide_ptr;
typedef bool flag;

static void element_marks(void)
{
    wide_char named[4];
    wide_ptr np = named;
    flag marks[2] = { false, false };
    flag *mp = marks;
    /* The && fixes the order: np[2] is read after the first call has filled named, and the second
       call rewrites only two elements. */
    CHECK(fill_wide(named, 3) == 'c' && np[2] == 'c' && fill_wide((wide_ptr)named, 2) == 'b');
    CHECK(set_flag(marks) == 1 && mp[1] && sizeof(named) == 8);
    wchar_t w[6];
    wchar_t w2[2][3];
    wchar_t *p = &w[0];
    const wchar_t *q = w;
    bool local[2] = { false, false };
    CHECK(fill_wide(w, 5) == 'e' && p == q);
    /* w2[1] is the second row and decays to wchar_t *, so the fill starts at w2[1][0]. */
    CHECK(fill_wide(wide_table, 4) == 'd' && fill_wide(w2[1], 3) == 'c' && w2[1][0] == 'a');
    CHECK(set_flag(flags) == 1 && set_flag(local) == 1 && !local[0]);
    printf("marks %d %d\n", (int)sizeof(w2), (int)sizeof(flags));
}

int main(void)
{
    element_marks();
    arithmetic();
    dimensions();
    indirection();
    functions();
    strings();
    printf("done %d\n", first_failure);
    return first_failure;
}
