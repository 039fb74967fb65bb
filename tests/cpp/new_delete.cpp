#define QVNOH
// new and delete of scalars, pointers, structs without constructors and
// arrays of them: initial values in () and {}, value-initialised arrays,
// zero fill after a short list with a constant and with a run-time count,
// placement into storage the program owns, delete of null pointers, and
// operator new and operator delete called by name. Allocation functions of
// the program: a class's own (taken before the global ones, skipped by
// `::new` and `::delete`, not used for arrays), the two-argument release
// with the size, placement arguments for a class's and for a global
// function, a user function called by name. Class initialisers of a class
// without constructors (`new S{...}` member by member, `new S(s)` a copy)
// and arrays of arrays with constant inner bounds, also of classes with
// constructors and destructors, and with initial values. The addresses of
// allocation functions, and a class's own called by name in a member.
extern "C" int printf(const char *, ...);
extern "C" void *malloc(unsigned int);
extern "C" void free(void *);
#ifdef __GNUC__
inline void *operator new(unsigned int, void *at) { return at; }
#endif
void *operator new(unsigned int size);
void operator delete(void *p);
void *operator new[](unsigned int size);
void operator delete[](void *p);

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct point {
    int x, y;
    double w;
};
struct wrap {
    point a;
    int tail[3];
};
struct node {
    int value;
    node *next;
};

static int news, dels;
struct tracked {
    int a, b;
    static void *operator new(unsigned int n) { news++; return malloc(n); }
    static void operator delete(void *p) { dels++; free(p); }
    /* Unqualified in a member: the class's own; `::` the global one. */
    static void *own_block() { return operator new(8); }
    static void *global_block() { return ::operator new(8); }
};
struct sized {
    int v;
    sized() : v(4) {}
    ~sized() { printf("~sized %d\n", v); }
    void *operator new(unsigned int n) { news += 10; return malloc(n); }
    void operator delete(void *p, unsigned int n) { dels += 10; printf("sized delete %d\n", (int)n); free(p); }
};
struct tagged {
    int v;
    void *operator new(unsigned int n, int tag) { printf("tag %d\n", tag); news += 100; return malloc(n); }
    void operator delete(void *p) { dels += 100; free(p); }
};
struct made {
    int v;
    made(int a) : v(a) { printf("made %d\n", v); }
    made() : v(1) {}
    ~made() { printf("~made %d\n", v); }
    void *operator new(unsigned int n) { printf("plain %d\n", (int)n); return malloc(n); }
    void *operator new(unsigned int n, int tag) { printf("tagged %d %d\n", tag, (int)n); return malloc(n); }
    void operator delete(void *p) { printf("free made\n"); free(p); }
};
struct area {
    int w;
    area(int a, int b) : w(a * b) {}
};
void *operator new(unsigned int n, const char *label, int k)
{
    printf("global %s %d %d\n", label, k, (int)n);
    news += 1000;
    return malloc(n);
}

static int sum(const int *a, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++)
        s += a[i];
    return s;
}

static node *push(node *list, int v)
{
    node *n = new node;
    n->value = v;
    n->next = list;
    return n;
}

/* Arrays of arrays of classes with constructor or destructor. */
static int serial;
struct Cell {
    int v;
    Cell() : v(serial++) { printf("Cell(%d)\n", v); }
    ~Cell() { printf("~Cell %d\n", v); }
};
struct Mark {
    int x;
    ~Mark() { printf("~Mark %d\n", x); }
};

// Arrays of a class with constructors from a braced list: the listed
// elements from their values, the rest by the default constructor.
struct listed {
    int v;
    listed() { v = -1; printf("listed()\n"); }
    listed(int x) { v = x; printf("listed(%d)\n", x); }
    ~listed() { printf("~listed %d\n", v); }
};
struct only_int {
    int v;
    only_int(int x) { v = x; }
    ~only_int() { printf("~only_int %d\n", v); }
};

static void class_arrays_from_lists(int n)
{
    only_int *a = new only_int[2]{ 9, 10 };
    printf("listed ints %d %d\n", a[0].v, a[1].v);
    delete[] a;
    listed *b = new listed[n]{ 1, 2 };
    printf("listed rest %d %d %d %d\n", b[0].v, b[1].v, b[2].v, b[3].v);
    delete[] b;
    listed *c = new listed[3]{ 7 };
    printf("listed constant %d %d %d\n", c[0].v, c[1].v, c[2].v);
    delete[] c;
}

// The addresses of the allocation functions: the global ones that are only
// declared, and a class's own.
static void allocation_function_addresses()
{
    void *(*pn)(unsigned int) = &operator new;
    void (*pd)(void *) = operator delete;
    void *(*pa)(unsigned int) = &::operator new[];
    void (*pad)(void *) = ::operator delete[];
    int *p = (int *)pn(2 * sizeof(int));
    p[0] = 5;
    p[1] = 6;
    char *c = (char *)pa(4);
    c[3] = 'x';
    printf("addresses %d %c\n", p[0] + p[1], c[3]);
    pd(p);
    pad(c);
    pd(new int(3));
    void *(*cn)(unsigned int) = &tracked::operator new;
    void (*cd)(void *) = &tracked::operator delete;
    int before = news;
    cd(cn(4));
    cd(tracked::own_block());
    ::operator delete(tracked::global_block());
    printf("class addresses %d\n", news - before);
}

// Arrays of arrays given lists: rows in braces or with the braces elided,
// the rest zeroed or built by the default constructor, with a run-time
// and a constant count.
static void arrays_of_arrays_from_lists(int n)
{
    int (*p)[3] = new int[n][3]{ { 1, 2, 3 }, { 4 } };
    int (*q)[2] = new int[2][2]{ 1, 2, 3 };
    int (*r)[2][2] = new int[n][2][2]{ { { 1 }, { 2, 3 } }, { 4, 5, 6 } };
    point (*s)[2] = new point[n][2]{ { { 1, 2 }, { 3 } }, { 5, 6, 7.5 } };
    int (*e)[3] = new int[n][3]();
    int (*f)[3] = new int[n][3]{};
    for (int i = 0; i < n; i++)
        printf("rows %d %d %d | %d %d %d %d | %d %d %.1f %d | %d %d\n", p[i][0], p[i][1], p[i][2],
               r[i][0][0], r[i][0][1], r[i][1][0], r[i][1][1], s[i][0].x, s[i][0].y, s[i][0].w,
               s[i][1].x, e[i][2], f[i][1]);
    printf("elided %d %d %d %d\n", q[0][0], q[0][1], q[1][0], q[1][1]);
    delete[] p;
    delete[] q;
    delete[] r;
    delete[] s;
    delete[] e;
    delete[] f;
    listed (*l)[2] = new listed[n][2]{ { 1, 2 }, { 3 } };
    printf("listed rows %d %d %d\n", l[1][0].v, l[1][1].v, l[n - 1][1].v);
    delete[] l;
    listed (*k)[2] = new listed[2][2]{ { 4 }, { 5, 6 } };
    printf("listed constant rows %d %d %d %d\n", k[0][0].v, k[0][1].v, k[1][0].v, k[1][1].v);
    delete[] k;
    listed (*m)[2] = new listed[n][2]{ 7, 8, 9 };
    printf("listed elided %d %d\n", m[1][0].v, m[1][1].v);
    delete[] m;
    Mark (*d)[2] = new Mark[n][2]{ { { 1 }, { 2 } }, { { 3 } } };
    printf("marks %d %d %d\n", d[0][1].x, d[1][1].x, d[n - 1][0].x);
    delete[] d;
}

static void class_arrays_of_arrays(int n)
{
    Cell (*grid)[3] = new Cell[n][3];
    printf("grid %d %d %d\n", grid[0][0].v, grid[n - 1][2].v, (int)sizeof grid[0]);
    delete[] grid;
    Mark (*cube)[2][2] = new Mark[1][2][2];
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            cube[0][i][j].x = i * 2 + j;
    delete[] cube;
    Cell (*none)[2] = new Cell[n - n][2];
    delete[] none;
}

int main()
{
    int *i = new int;
    *i = 41;
    ++*i;
    int *j = new int(7);
    int *k = new int{9};
    int *z = new int();
    double *d = new double(2.5);
    char *ch = new char('q');
    long long *ll = new long long(1LL << 40);
    CHECK(*i == 42 && *j == 7 && *k == 9 && *z == 0 && *d == 2.5 && *ch == 'q' && *ll == (1LL << 40));
    printf("scalars %d %d %d %d %.1f %c %lld\n", *i, *j, *k, *z, *d, *ch, *ll);
    delete i;
    delete j;
    delete k;
    delete z;
    delete d;
    delete ch;
    delete ll;

    int **pp = new int *;
    *pp = new int(5);
    CHECK(**pp == 5);
    delete *pp;
    delete pp;

    point *p = new point;
    p->x = 1;
    p->y = 2;
    p->w = 0.5;
    point *q = new point();
    CHECK(q->x == 0 && q->y == 0 && q->w == 0.0);
    printf("struct %d %d %.1f %d %d\n", p->x, p->y, p->w, q->x, q->y);
    delete p;
    delete q;

    node *list = 0;
    for (int v = 1; v <= 5; v++)
        list = push(list, v * v);
    int total = 0;
    while (list) {
        node *next = list->next;
        total += list->value;
        delete list;
        list = next;
    }
    CHECK(total == 55);
    printf("list %d\n", total);

    int *a = new int[10];
    for (int n = 0; n < 10; n++)
        a[n] = n * 3;
    CHECK(sum(a, 10) == 135);
    delete[] a;

    int *b = new int[4]{1, 2};
    CHECK(b[0] == 1 && b[1] == 2 && b[2] == 0 && b[3] == 0);
    printf("short list %d %d %d %d\n", b[0], b[1], b[2], b[3]);
    delete[] b;

    int count = 6;
    int *c = new int[count]{5, 6, 7};
    CHECK(c[0] == 5 && c[2] == 7 && c[3] == 0 && c[5] == 0);
    printf("run-time count %d %d %d %d %d %d\n", c[0], c[1], c[2], c[3], c[4], c[5]);
    delete[] c;

    short *s = new short[count]();
    CHECK(s[0] == 0 && s[count - 1] == 0);
    delete[] s;

    double *e = new double[3]{1.5, 2.5, 3.5};
    printf("doubles %.1f %.1f %.1f\n", e[0], e[1], e[2]);
    delete[] e;

    point *ps = new point[count]();
    CHECK(ps[0].x == 0 && ps[count - 1].w == 0.0);
    ps[3].y = 4;
    printf("structs %d %d\n", ps[3].y, ps[5].x);
    delete[] ps;

    char **names = new char *[3];
    names[0] = (char *)"one";
    names[2] = (char *)"three";
    printf("pointers %s %s\n", names[0], names[2]);
    delete[] names;

    int storage[4] = { 0, 0, 0, 0 };
    int *at = new (storage + 1) int(11);
    CHECK(at == storage + 1 && storage[1] == 11);
    point room;
    point *pr = new (&room) point;
    pr->x = 8;
    CHECK(pr == &room && room.x == 8);
    printf("placement %d %d\n", storage[1], room.x);

    int *none = 0;
    delete none;
    delete[] none;
    point *nop = 0;
    delete nop;

    void *raw = operator new(3 * sizeof(int));
    ((int *)raw)[2] = 13;
    int *words = (int *)operator new[](8);
    words[1] = 2;
    printf("operator calls %d %d\n", ((int *)raw)[2], words[1]);
    operator delete(raw);
    (void)operator delete[](words);
    if (words)
        operator delete(operator new(4));

    // Counts with side effects and temporaries of their own.
    int grow = 3;
    int *g1 = new int[grow++];
    int *g2 = new int[grow > 3 && count > 0 ? grow : count]{1};
    printf("counts %d %d %d\n", grow, g2[0], g2[3]);
    delete[] g1;
    delete[] g2;

    // A big block: the array form reaches past long code.
    int big = 1000;
    int *many = new int[big];
    for (int n = 0; n < big; n++)
        many[n] = 1;
    CHECK(sum(many, big) == 1000);
    delete[] many;

    // Class initialisers and arrays of arrays.
    point *pi = new point{1, 2, 3.5};
    point *pj = new point{7};
    point *pk = new point(*pi);
    wrap *pw = new wrap{{4, 5, 6.0}, {8, 9}};
    printf("class lists %d %d %.1f %d %d %.1f %d %d %.1f\n", pi->x, pi->y, pi->w, pj->x, pj->y, pj->w, pk->x,
           pk->y, pk->w);
    printf("nested list %d %d %d %d %d\n", pw->a.x, pw->a.y, pw->tail[0], pw->tail[1], pw->tail[2]);
    point *pa = new point[3]{{1, 2, 0.5}, {3}};
    point *pb = new point[count]{{5, 6}, *pi};
    printf("class arrays %d %d %.1f %d %d %d %d | %d %d %d %.1f %d %d\n", pa[0].x, pa[0].y, pa[0].w, pa[1].x,
           pa[1].y, pa[2].x, (int)pa[2].w, pb[0].x, pb[0].y, pb[1].y, pb[1].w, pb[2].x, pb[5].y);
    delete[] pa;
    delete[] pb;
    delete pi;
    delete pj;
    delete pk;
    delete pw;
    int (*rows)[4] = new int[count][4];
    for (int r = 0; r < count; r++)
        for (int col = 0; col < 4; col++)
            rows[r][col] = r * 10 + col;
    double (*cube)[2][3] = new double[2][2][3];
    cube[1][1][2] = 4.5;
    point (*grid)[2] = new point[count][2];
    grid[5][1].y = 11;
    printf("arrays of arrays %d %d %d %.1f %d\n", rows[0][3], rows[5][1], (int)sizeof rows[0], cube[1][1][2],
           grid[5][1].y);
    delete[] rows;
    delete[] cube;
    delete[] grid;

    // Allocation functions of the program.
    tracked *t1 = new tracked;
    t1->a = 1;
    delete t1;
    tracked *t2 = ::new tracked;
    ::delete t2;
    tracked *t3 = new tracked[3];
    t3[2].b = 5;
    delete[] t3;
    sized *z1 = new sized;
    z1->v = 6;
    delete z1;
    sized *z3 = new sized[2];
    delete[] z3;
    int tag = 7;
    tagged *g = new (tag * 2) tagged;
    g->v = 3;
    delete g;
    double *gd = new ("label", tag) double(1.25);
    printf("placed %.2f\n", *gd);
    delete gd;
    made *m1 = new made(5);
    made *m2 = new (9) made(6);
    made *m3 = new (3) made;
    delete m1;
    delete m2;
    delete m3;
    char bytes[16];
    area *ar = new (bytes) area(3, 4);
    printf("placed object %d %d\n", ar->w, (void *)ar == (void *)bytes);
    void *byname = operator new(12, "call", 1);
    free(byname);
    printf("allocators %d %d\n", news, dels);

    class_arrays_of_arrays(2);
    class_arrays_from_lists(4);
    arrays_of_arrays_from_lists(3);
    allocation_function_addresses();
    printf("done %d\n", first_failure);
    return first_failure;
}
