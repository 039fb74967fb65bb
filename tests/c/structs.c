/* Structs and unions: layout and sizes, nested and anonymous members,
 * bit fields of every width, copies, arguments and results by value,
 * pointers to members' containers, self-referential lists. */
#ifdef QVNOH
int printf(const char *, ...);
#else
#include <stdio.h>
#endif

/* Struct layout, member access, bit fields, copying and linked nodes are checked against fixed
   sizes and values, so the code assumes a particular data model: 4-byte int, 8-byte aligned double
   and little-endian storage. Small helpers pass and return structs by value or change them through
   a pointer. main calls the groups in turn, and each prints a summary computed from its final
   values. The line of the first failed CHECK is the exit status. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct point { int x, y; };
/* Seven bytes of padding put d at offset 8, s follows at 16, and the tail is padded to a multiple
   of 8, giving 24. */
struct mixed { char c; double d; short s; };
struct packed_small { char a; char b; short c; };
struct node { int value; struct node *next; };
/* Self pointers as first members, before any other member exists. */
struct ring { struct ring *next; int value; };
struct chain { struct link { struct link *prev; struct link *next; int v; } head; int count; };
struct outer { int id; struct point at; struct { int w, h; } size; };
union number { int i; float f; unsigned char bytes[4]; long long wide; };
/* The union's members are named directly through the struct. Its double needs alignment to 8, so 4
   bytes of padding follow kind and the size is 16. */
struct tagged { int kind; union { int i; double d; }; };
/* The widths add up to 37 bits, more than one 32-bit unit can hold. */
struct flags {
    unsigned a : 1;
    unsigned b : 3;
    unsigned c : 12;
    int d : 5;
    unsigned e : 16;
};
struct wide_bits { unsigned long long lo : 40; unsigned long long hi : 24; };
struct signed_wide_bits { long long lo : 40; long long hi : 24; };
struct byte_bits { unsigned char x : 3; unsigned char y : 5; };
struct big { int v[20]; };

struct point make_point(int x, int y)
{
    struct point p;
    p.x = x;
    p.y = y;
    return p;
}

int manhattan(struct point p) { return (p.x < 0 ? -p.x : p.x) + (p.y < 0 ? -p.y : p.y); }

/* Elements 0 to 19 add up to 190, so sum_big of this result is 190 * k. */
struct big fill(int k)
{
    struct big b;
    for (int i = 0; i < 20; i++)
        b.v[i] = i * k;
    return b;
}

int sum_big(struct big b)
{
    int s = 0;
    for (int i = 0; i < 20; i++)
        s += b.v[i];
    return s;
}

/* The pointer makes the change visible to the caller, unlike manhattan, which gets its own copy. */
void move(struct point *p, int dx) { p->x += dx; p->y -= dx; }

int ring_value(struct ring *);
int ring_value(struct ring *r) { return r->value; }

static void layout(void)
{
    CHECK(sizeof(struct point) == 8);
    CHECK(sizeof(struct mixed) == 24);
    CHECK(sizeof(struct packed_small) == 4);
    CHECK(sizeof(union number) == 8);
    CHECK(sizeof(struct tagged) == 16);
    CHECK(sizeof(struct outer) == 20);
    struct mixed m;
    /* Only addresses are taken, so m needs no initial values. */
    CHECK((char *)&m.d - (char *)&m == 8);
    CHECK((char *)&m.s - (char *)&m == 16);
    struct outer o;
    CHECK((char *)&o.size.h - (char *)&o == 16);
    printf("sizes %d %d %d %d\n", (int)sizeof(struct mixed), (int)sizeof(struct outer),
           (int)sizeof(struct flags), (int)sizeof(struct wide_bits));
}

static void members(void)
{
    struct outer o;
    o.id = 1;
    o.at.x = 2;
    o.at.y = 3;
    o.size.w = 4;
    o.size.h = 5;
    CHECK(o.id + o.at.x + o.at.y + o.size.w + o.size.h == 15);
    struct outer *po = &o;
    po->at.x *= 10;
    CHECK(o.at.x == 20 && (*po).size.h == 5);
    struct tagged t;
    t.kind = 2;
    t.d = 2.5;
    CHECK(t.d == 2.5);
    t.i = 7;
    CHECK(t.i == 7 && t.kind == 2);
    union number n;
    /* Clearing the widest member first gives a defined value to the bytes that the 4-byte members
       do not cover. */
    n.wide = 0;
    n.i = 0x01020304;
    /* Little-endian order puts the low byte 0x04 first and the high byte 0x01 last. */
    CHECK(n.bytes[0] == 4 && n.bytes[3] == 1);
    n.f = 1.0f;
    CHECK(n.i == 0x3F800000);
    printf("members %d %d %x\n", o.at.x, t.i, n.i);
}

static void bitfields(void)
{
    struct flags f;
    f.a = 1;
    f.b = 5;
    f.c = 4095;
    f.d = -3;
    f.e = 65535;
    CHECK(f.a == 1 && f.b == 5 && f.c == 4095 && f.d == -3 && f.e == 65535);
    f.b++;
    CHECK(f.b == 6);
    /* 6 + 3 is 9, and three bits keep 9 - 8 = 1. */
    f.b += 3;
    CHECK(f.b == 1);
    f.a = 2;
    CHECK(f.a == 0);
    f.d = 15;
    CHECK(f.d == 15);
    /* A signed 5-bit field holds -16 to 15, so 16 wraps to -16 here. */
    f.d++;
    CHECK(f.d == -16);
    f.c = f.c - 1;
    CHECK(f.c == 4094 && f.e == 65535);
    struct wide_bits w;
    w.lo = 0xFFFFFFFFFFULL;
    w.hi = 0xABCDEF;
    CHECK(w.lo == 0xFFFFFFFFFFULL && w.hi == 0xABCDEF);
    /* The 40-bit field wraps to 0, and the carry must not reach hi, which shares the same 64 bits. */
    w.lo++;
    CHECK(w.lo == 0 && w.hi == 0xABCDEF);
    struct byte_bits b;
    b.x = 7;
    b.y = 31;
    CHECK(b.x == 7 && b.y == 31 && sizeof b == 1);
    b.x += 1;
    CHECK(b.x == 0 && b.y == 31);
    struct signed_wide_bits sw;
    /* The value needs more than 32 bits but fits 40 signed bits, so reading it back requires sign
       extension from bit 39. */
    sw.lo = -123456789012LL;
    sw.hi = -5;
    CHECK(sw.lo == -123456789012LL && sw.hi == -5);
    sw.lo = sw.lo - 1;
    CHECK(sw.lo == -123456789013LL && sw.hi == -5);
    /* The final fields give 0 + 1 + 4094 - 16 + 31 = 4110. */
    int sum = f.a + f.b + f.c + f.d + b.y;
    printf("bits %d %u %u %d %llu %llu %lld %lld\n", sum, (unsigned)f.b, (unsigned)f.c, (int)f.d,
           (unsigned long long)w.lo, (unsigned long long)w.hi, (long long)sw.lo, (long long)sw.hi);
}

static void copies(void)
{
    struct point a = make_point(3, -4);
    struct point b = a;
    b.x = 9;
    CHECK(a.x == 3 && b.x == 9 && b.y == -4);
    CHECK(manhattan(a) == 7);
    CHECK(manhattan(make_point(-1, -2)) == 3);
    move(&b, 1);
    CHECK(b.x == 10 && b.y == -5);
    a = b;
    CHECK(a.x == 10);
    struct big big1 = fill(2);
    CHECK(big1.v[19] == 38);
    CHECK(sum_big(big1) == 380);
    CHECK(sum_big(fill(1)) == 190);
    struct big big2;
    /* Assignment copies the whole array inside the struct, so the write to big2 below leaves big1
       alone. */
    big2 = big1;
    big2.v[0] = 100;
    CHECK(big1.v[0] == 0 && big2.v[0] == 100 && big2.v[5] == 10);
    struct point arr[3];
    for (int i = 0; i < 3; i++)
        arr[i] = make_point(i, i * i);
    CHECK(arr[2].y == 4 && arr[1].x == 1);
    /* Element 0 went from 0 to 100, so the sum is 380 + 100 = 480. */
    printf("copies %d %d %d\n", manhattan(arr[2]), big2.v[7], sum_big(big2));
}

static void lists(void)
{
    /* The nodes are defined from last to first so that each initialiser can take the address of an
       existing one. */
    struct node n3 = { 3, 0 };
    struct node n2 = { 2, &n3 };
    struct node n1 = { 1, &n2 };
    int sum = 0, count = 0;
    for (struct node *p = &n1; p; p = p->next) {
        sum += p->value;
        count++;
    }
    CHECK(sum == 6 && count == 3);
    CHECK(n1.next->next->value == 3);
    printf("list %d %d\n", sum, n1.next->value);

    struct ring *slots[2];
    struct ring r1, r2;
    r1.value = 1;
    r2.value = 2;
    r1.next = &r2;
    r2.next = 0;
    slots[1] = &r1;
    struct ring *r = slots[1];
    /* This closes the ring: r1 leads to r2 and r2 back to r1, so following next from here never
       meets a null pointer. */
    r2.next = slots[1];
    CHECK(ring_value(r->next) == 2 && ring_value(r->next->next) == 1);
    struct chain c;
    /* The head links to itself in both directions, so going next and then prev ends at the same
       link. */
    c.head.prev = &c.head;
    c.head.next = c.head.prev;
    c.head.v = 7;
    CHECK(c.head.next->prev->v == 7);
    printf("ring %d %d\n", ring_value(r2.next->next), c.head.next->v);
}

int main(void)
{
    layout();
    members();
    bitfields();
    copies();
    lists();
    printf("done %d\n", first_failure);
    return first_failure;
}
