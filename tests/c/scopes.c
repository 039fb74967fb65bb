/* Declarations and scopes: shadowing in nested blocks, typedefs at every
 * scope, static and extern at file and block scope, declarations after
 * statements, tentative definitions, enums and their constants, forward
 * struct declarations, objects and functions that hide a struct or enum
 * name, const and volatile objects, sizeof of everything. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

/* Keeps the line of the first CHECK that failed, and main returns it, so 0 means success. The
   functions below mostly give one name several meanings and check which one is in force by its
   value. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

int shared = 1;
static int hidden = 2;
extern int later;
/* With no initialiser this is a tentative definition, so later starts at 0, which main checks. */
int later;
extern int defined_below;
typedef unsigned char byte;
/* item_t can be named before struct item is complete because the struct uses it only through a
   pointer. */
typedef struct item item_t;
struct item { int id; item_t *next; };
typedef int vector3[3];
typedef int (*binary_op)(int, int);
/* A constant without a value is one more than the constant before it: BLUE is 6, and LAST is 6 +
   10 = 16. */
enum color { RED, GREEN = 5, BLUE, LAST = BLUE + 10 };
enum { ANON_A = -3, ANON_B };
typedef enum { SMALL = 1, LARGE = 1000000 } size_kind;

int plus(int a, int b) { return a + b; }

struct gauge { int size; };
/* Tags have a name space of their own, so the function and the struct can both be called gauge;
   the type is then reached only with the word struct. */
static int gauge(struct gauge *s) { s->size = 42; return 1; }
enum mode { OFF, ON } mode = ON;

static int next_id(void)
{
    /* Starts at 0 and survives between calls, so the first call returns 1. */
    static int id;
    return ++id;
}

static void shadowing(void)
{
    int shared = 10;
    CHECK(shared == 10);
    {
        int shared = 20;
        CHECK(shared == 20);
        {
            /* Reaches past both local variables to the file-scope object, which still holds 1. */
            extern int shared;
            CHECK(shared == 1);
        }
        shared++;
        CHECK(shared == 21);
    }
    CHECK(shared == 10);
    for (int shared = 0; shared < 3; shared++)
        CHECK(shared < 3);
    CHECK(shared == 10 && hidden == 2);
    int x = 1;
    x++;
    int y = x * 2;
    CHECK(y == 4);
    printf("shadow %d %d\n", shared, y);
}

static void types(void)
{
    byte b = 255;
    /* An unsigned char wraps modulo 256, so 255 + 1 is stored as 0. */
    b++;
    CHECK(b == 0 && sizeof(byte) == 1);
    vector3 v = { 1, 2, 3 };
    CHECK(sizeof v == 12 && v[2] == 3);
    binary_op op = plus;
    CHECK(op(2, 3) == 5);
    item_t one = { 1, 0 }, two = { 2, &one };
    CHECK(two.next->id == 1);
    {
        typedef long long big;
        big x = 1;
        /* 2 to the power 40 does not fit in 32 bits, so this also shows that the block's typedef
           is really 64 bits wide. */
        x <<= 40;
        CHECK(sizeof(big) == 8 && x == 1099511627776LL);
    }
    typedef struct { short a, b; } local_pair;
    local_pair lp = { 3, 4 };
    CHECK(sizeof lp == 4 && lp.a + lp.b == 7);
    const int limit = 10;
    CHECK(limit == 10);
    volatile int spin = 3;
    while (spin)
        spin--;
    CHECK(spin == 0);
    /* In standard C a const object is not a constant expression, so arr is a variable length
       array; 10 > 5 gives it 4 elements, 16 bytes. */
    int arr[limit > 5 ? 4 : 2];
    CHECK(sizeof arr == 16);
    printf("types %d %d %d\n", (int)sizeof(item_t), op(10, 20), (int)sizeof(local_pair));
}

static void enums(void)
{
    enum color c = BLUE;
    CHECK(RED == 0 && GREEN == 5 && BLUE == 6 && LAST == 16);
    CHECK(c == 6 && sizeof(enum color) == 4);
    CHECK(ANON_A == -3 && ANON_B == -2);
    size_kind k = LARGE;
    CHECK(k == 1000000);
    int sum = 0;
    /* The loop also visits the numbers 1 to 4, which have no constant: 0 + 1 + ... + 6 is 21. */
    for (int i = RED; i <= BLUE; i++)
        sum += i;
    CHECK(sum == 21);
    switch (c) {
    case RED: sum = 1; break;
    case BLUE: sum = 2; break;
    default: sum = 3;
    }
    CHECK(sum == 2);
    enum local { L1 = 7, L2 };
    CHECK(L2 == 8);
    printf("enums %d %d %d %d\n", GREEN, LAST, ANON_B, L2);
}

static void tags(void)
{
    struct gauge st;
    CHECK(gauge(&st) == 1 && st.size == 42);
    enum mode m = mode;
    CHECK(m == ON && sizeof(enum mode) == 4);
    struct pair { short x; } pair = { 9 };
    struct pair other = pair;
    CHECK(other.x == 9 && sizeof(struct pair) == 2 && sizeof pair == 2);
    {
        /* The int hides the outer object pair but not the tag, so struct pair still names the type
           on the next line. */
        int pair = 3;
        struct pair inner = { 4 };
        CHECK(pair == 3 && inner.x == 4);
    }
    /* A tag first named in a closed block is named anew after it. */
    {
        struct only_named *first = 0;
        CHECK(first == 0);
    }
    int after = 1;
    {
        struct only_named *again = 0;
        CHECK(again == 0 && after == 1);
    }
    printf("tags %d %d %d\n", st.size, m, other.x);
}

static void sizes(void)
{
    char c;
    short s;
    long l;
    long long ll;
    float f;
    double d;
    void *p;
    /* long and pointers of 4 bytes each are properties of the target; the checks here and below
       fail where either is wider. */
    CHECK(sizeof c == 1 && sizeof s == 2 && sizeof(int) == 4 && sizeof l == 4 && sizeof ll == 8);
    CHECK(sizeof f == 4 && sizeof d == 8 && sizeof p == 4 && sizeof(char *) == 4);
    CHECK(sizeof(struct item) == 8 && sizeof(int[7]) == 28 && sizeof(int *[3]) == 12);
    CHECK(sizeof(int (*)[5]) == 4 && sizeof('a' + 0) == 4 && sizeof "" == 1);
    /* The first type is an array of three pointers to int[5], hence 12 bytes and not 60. */
    CHECK(sizeof(int (*[3])[5]) == 12 && sizeof(int (*)(int)) == 4);
    int grid[2][5] = { { 0 }, { 0, 0, 7 } };
    /* The cast pointer steps by a row of five ints, so this reads the third element of the second
       row. */
    CHECK((*((int (*)[5])grid + 1))[2] == 7);
    int n = 3;
    /* The operand of sizeof is not evaluated here, so n is never incremented. */
    CHECK(sizeof(n++) == 4 && n == 3);
    CHECK(sizeof(unsigned short) == 2 && sizeof(signed char) == 1);
    printf("sizes %d %d %d\n", (int)sizeof(size_kind), (int)sizeof(vector3), (int)sizeof(binary_op));
}

int main(void)
{
    shadowing();
    types();
    enums();
    tags();
    sizes();
    CHECK(later == 0 && defined_below == 77);
    /* && evaluates from left to right, so the two calls must return 1 and then 2. */
    CHECK(next_id() == 1 && next_id() == 2);
    printf("done %d\n", first_failure);
    return first_failure;
}

int defined_below = 77;
