/* Initialisers: scalars, nested aggregates with and without inner braces
 * (brace elision), strings in character arrays, sizes taken from the
 * list, the zero fill of what the list leaves out, static and automatic
 * objects, addresses in static initialisers. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

/* Objects are set up by one form of initialiser after another, then their elements and sizes are
   read back and compared. Globals are checked in place and locals right after their declarations,
   with the elements the list omits expected to be zero. Static locals keep their changes between
   calls, so the counter cases depend on call order and their function is meant to run once. The
   first failed check is reported and returned. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct point { int x, y; };
struct line { struct point a, b; int color; };
/* With inner braces left out, an initialiser list fills name from one string, then the three
   values, then weight. */
struct rec { char name[8]; int values[3]; double weight; };

int g_scalar = 42;
int g_array[5] = { 1, 2, 3 };
int g_open[] = { 5, 6, 7, 8 };
/* The array takes its size from the string with its terminator: 6 + 1 = 7 bytes. */
char g_text[] = "static";
char g_fixed[10] = "abc";
struct line g_line = { { 1, 2 }, { 3, 4 }, 5 };
struct line g_flat = { 1, 2, 3, 4, 5 };
/* The loose 5 and 6 together fill a third point, so the array has three elements and 24 bytes. */
struct point g_points[] = { { 1, 2 }, { 3, 4 }, 5, 6 };
/* Each inner brace starts a new row: { 1, 0, 0 } and { 4, 5, 0 }. Without them, as in the next
   array, values run on across rows and 4 lands in [1][0]. */
int g_grid[2][3] = { { 1 }, { 4, 5 } };
int g_grid_flat[2][3] = { 1, 2, 3, 4 };
struct rec g_rec = { "abc", { 7, 8 }, 1.5 };
double g_doubles[3] = { 1.5, -2 };
/* An address constant, so it can initialise a static object; it refers to the element holding 3. */
int *g_ptr = &g_array[2];
char *g_str = "pointer";
const char *g_strs[] = { "a", "bc", 0 };
long long g_wide = -5000000000LL;
unsigned char g_bytes[] = { 255, 128, 1 };
int g_zero[100];

static void statics(void)
{
    CHECK(g_scalar == 42);
    CHECK(g_array[0] == 1 && g_array[2] == 3 && g_array[3] == 0 && g_array[4] == 0);
    CHECK(sizeof(g_open) == 16 && g_open[3] == 8);
    CHECK(sizeof(g_text) == 7 && g_text[5] == 'c' && g_text[6] == 0);
    CHECK(g_fixed[2] == 'c' && g_fixed[3] == 0 && g_fixed[9] == 0);
    CHECK(g_line.a.y == 2 && g_line.b.x == 3 && g_line.color == 5);
    CHECK(g_flat.a.x == 1 && g_flat.b.y == 4 && g_flat.color == 5);
    CHECK(sizeof(g_points) == 24 && g_points[2].x == 5 && g_points[2].y == 6);
    CHECK(g_grid[0][0] == 1 && g_grid[0][1] == 0 && g_grid[1][1] == 5 && g_grid[1][2] == 0);
    CHECK(g_grid_flat[0][2] == 3 && g_grid_flat[1][0] == 4 && g_grid_flat[1][2] == 0);
    CHECK(g_rec.name[2] == 'c' && g_rec.name[3] == 0 && g_rec.values[1] == 8 &&
          g_rec.values[2] == 0 && g_rec.weight == 1.5);
    CHECK(g_doubles[1] == -2.0 && g_doubles[2] == 0.0);
    CHECK(*g_ptr == 3 && g_ptr - g_array == 2);
    CHECK(g_str[0] == 'p' && g_str[6] == 'r');
    CHECK(g_strs[1][1] == 'c' && g_strs[2] == 0);
    CHECK(g_wide == -5000000000LL);
    CHECK(sizeof(g_bytes) == 3 && g_bytes[1] == 128);
    int zeros = 0;
    for (int i = 0; i < 100; i++)
        zeros += g_zero[i] == 0;
    CHECK(zeros == 100);
    printf("statics %d %d %s %s %d\n", g_array[1], g_points[1].y, g_text, g_rec.name, g_grid[1][0]);
}

static void automatics(void)
{
    int a[6] = { 9, 8 };
    CHECK(a[0] == 9 && a[1] == 8 && a[2] == 0 && a[5] == 0);
    int b[] = { 1, 2, 3, 4, 5, 6, 7 };
    CHECK(sizeof b == 28 && b[6] == 7);
    char s[] = "local";
    CHECK(sizeof s == 6 && s[4] == 'l');
    char t[12] = "hi";
    CHECK(t[1] == 'i' && t[2] == 0 && t[11] == 0);
    /* All three bytes are taken by the letters and no terminator is stored, which C allows; u must
       not be used as a string. */
    char u[3] = "abc";
    CHECK(u[2] == 'c');
    char v[] = { 'x', 'y' };
    CHECK(sizeof v == 2);
    struct point p = { 7 };
    CHECK(p.x == 7 && p.y == 0);
    /* b takes 3 and 4 without braces of its own, and color, left without a value, becomes 0. */
    struct line l = { { 1, 2 }, 3, 4 };
    CHECK(l.a.x == 1 && l.b.x == 3 && l.b.y == 4 && l.color == 0);
    struct line m = { 1, 2, 3, 4, 5 };
    CHECK(m.color == 5 && m.b.x == 3);
    /* values takes 1, 2 and 3, which leaves 4.5 for weight. */
    struct rec r = { "xy", 1, 2, 3, 4.5 };
    CHECK(r.name[1] == 'y' && r.values[2] == 3 && r.weight == 4.5);
    struct point ps[3] = { { 1, 1 }, { 2, 2 } };
    CHECK(ps[1].y == 2 && ps[2].x == 0 && ps[2].y == 0);
    int grid[3][2] = { 1, 2, 3 };
    CHECK(grid[1][0] == 3 && grid[1][1] == 0 && grid[2][1] == 0);
    int n = 5;
    /* Automatic arrays may use run-time values: 5, 10 and 5 + 42 = 47, so this relies on g_scalar
       still being 42. */
    int computed[3] = { n, n * 2, n + g_scalar };
    CHECK(computed[2] == 47);
    struct point q = { n, -n };
    CHECK(q.y == -5);
    double d = n;
    CHECK(d == 5.0);
    char *str = "ptr";
    CHECK(str[2] == 'r');
    int scalar_braces = { 12 };
    CHECK(scalar_braces == 12);
    printf("autos %d %s %d %d %g\n", a[1], s, l.b.y, grid[1][0], r.weight);
}

/* Both statics are initialised once, before the first call, so successive calls return 101, 102,
   103. */
static int counter(void)
{
    static int calls = 0;
    static int base = 100;
    calls++;
    return base + calls;
}

static void static_locals(void)
{
    CHECK(counter() == 101);
    CHECK(counter() == 102);
    /* An array holding its own copy of the text, so it can be modified; the increment turns "once"
       into "pnce". */
    static char name[] = "once";
    name[0]++;
    static struct point origin = { 3, 4 };
    origin.x++;
    /* Holds on the first run of this function only, because origin keeps its increment. */
    CHECK(origin.x == 4 && origin.y == 4);
    /* This is the third call of counter, so it prints 103. */
    printf("locals %d %s %d\n", counter(), name, origin.x);
}

static int point_sum(const struct point *p, int n)
{
    int s = 0;
    /* x weighs ten times as much as y, so swapped members change the sum. */
    for (int i = 0; i < n; i++)
        s += p[i].x * 10 + p[i].y;
    return s;
}

/* Aggregates initialised inside a loop and read only through their
 * address. */
static void loop_aggregates(void)
{
    int total = 0;
    for (int k = 0; k < 3; k++) {
        /* The array is initialised afresh in each round with the current k. The rounds add 10 * k
           + 1 + 22, that is 23, 33 and 43, or 99 in all. */
        struct point pts[2] = { { k, 1 }, { 2, 2 } };
        total += point_sum(pts, 2);
    }
    CHECK(total == 99);
    printf("loops %d\n", total);
}

int main(void)
{
    statics();
    automatics();
    static_locals();
    loop_aggregates();
    printf("done %d\n", first_failure);
    return first_failure;
}
