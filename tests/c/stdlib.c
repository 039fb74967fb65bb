/* The general utilities: number conversions with their end pointers, bases
 * and overflow; abs, div and ldiv; qsort and bsearch over ints, strings and
 * structs; the heap (malloc, calloc, realloc, free) in patterns; rand after
 * srand; getenv of an unset name. */
#include <assert.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Number parsing, assert, sorting, searching, the heap and rand are exercised by groups that main
   calls in turn. Exact expectations go through CHECK, which keeps the line of the first failure,
   and values worth seeing are printed. Tables feed the parsers, and the comparison functions are
   shared between qsort and bsearch, since a search works only on an array sorted by the same
   order. The assert group also counts calls in a static counter that must start at zero. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

/* Base 0 lets the prefix decide, so "017" is 15 there and 17 in base 10. "101102" in base 2 stops
   at the digit 2 and gives 22 after 5 characters. */
static const struct { const char *text; int base; } strtol_rows[] = {
    { "0", 10 }, { "  -123abc", 10 }, { "+77", 10 }, { "0x1f", 16 }, { "1f", 16 }, { "0x1f", 0 },
    { "017", 0 }, { "017", 10 }, { "z", 36 }, { "-zz", 36 }, { "101102", 2 }, { "2147483647", 10 },
    { "2147483648", 10 }, { "-2147483649", 10 }, { "", 10 }, { "   ", 10 }, { "-", 10 }, { "0x", 16 },
    { "12 34", 10 }, { "\t\n 9", 10 },
};

static void integers(void)
{
    char *end;
    int i;
    for (i = 0; i < (int)(sizeof strtol_rows / sizeof strtol_rows[0]); i++) {
        /* The parsers set errno on overflow but do not clear it on success, so it is reset before
           each call. The strtol result is saved in e before the strtoul call can replace it. */
        errno = 0;
        long v = strtol(strtol_rows[i].text, &end, strtol_rows[i].base);
        int e = errno;
        errno = 0;
        unsigned long u = strtoul(strtol_rows[i].text, NULL, strtol_rows[i].base);
        /* The used count includes leading blanks and the sign, so "  -123abc" uses 6. When no
           digits are found, end equals the start of the text and the count is 0. */
        printf("strtol \"%s\" %d: %ld used %d erange %d; strtoul %lu erange %d\n", strtol_rows[i].text,
               strtol_rows[i].base, v, (int)(end - strtol_rows[i].text), e == ERANGE, u, errno == ERANGE);
    }
    /* Equality with ULONG_MAX requires a 32-bit unsigned long. The next check relies on strtoul
       accepting a minus sign and negating in unsigned arithmetic. */
    CHECK(strtoul("4294967295", NULL, 10) == ULONG_MAX);
    CHECK(strtoul("-1", NULL, 10) == ULONG_MAX);
    printf("atoi %d %d %d %d %ld\n", atoi("42"), atoi("  -7x"), atoi("x7"), atoi("+0"), atol("-2147483648"));
    long long big = strtoll("-9223372036854775808", &end, 10);
    CHECK(big == LLONG_MIN && *end == 0);
    printf("strtoll %lld %lld %lld\n", big, strtoll("0x7fffffffffffffff", NULL, 16), strtoll("123456789012", NULL, 0));
    printf("strtoull %llu atoll %lld\n", strtoull("18446744073709551615", NULL, 10), atoll("-42000000000"));
    /* INT_MIN itself is left out because its magnitude does not fit an int. */
    CHECK(abs(-5) == 5 && abs(5) == 5 && abs(INT_MIN + 1) == INT_MAX);
    CHECK(labs(-70000L) == 70000L && llabs(-5000000000ll) == 5000000000ll);
    div_t q = div(17, 5);
    ldiv_t lq = ldiv(-17L, 5L);
    printf("div %d %d ldiv %ld %ld\n", q.quot, q.rem, lq.quot, lq.rem);
    /* Division truncates toward zero and the remainder takes the sign of the dividend: -3 * 2 + -1
       is -7. */
    q = div(-7, 2);
    CHECK(q.quot == -3 && q.rem == -1);
    lldiv_t llq = lldiv(-10000000007ll, 10ll);
    CHECK(llq.quot == -1000000000ll && llq.rem == -7);
    printf("lldiv %lld %lld\n", llq.quot, llq.rem);
}

/* "7e" has no exponent digits, so only the 7 is used, while "." and "-" hold no number and use
   nothing. "1e400" and "1e-400" lie beyond the range of double on either side. */
static const char *const double_texts[] = {
    "3.25", "-0.5e3", "1e-3x", "  +.75", "1e400", "1e-400", "12.", ".", "-", "7e", "123456789.125", "0.1e+2z",
};

static void floats(void)
{
    char *end;
    int i;
    for (i = 0; i < (int)(sizeof double_texts / sizeof double_texts[0]); i++) {
        errno = 0;
        double d = strtod(double_texts[i], &end);
        printf("strtod \"%s\": %g used %d erange %d\n", double_texts[i], d, (int)(end - double_texts[i]),
               errno == ERANGE);
    }
    CHECK(atof("2.5") == 2.5 && atof("-1e2") == -100.0 && atof("x") == 0.0);
}

/* Comparing instead of subtracting matters because the array holds both the largest and the
   smallest int, whose difference overflows. */
static int compare_ints(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    return x < y ? -1 : x > y;
}

/* qsort passes pointers to the elements, and these are themselves pointers, hence the extra
   dereference. */
static int compare_strings(const void *a, const void *b)
{
    return strcmp(*(const char *const *)a, *(const char *const *)b);
}

struct person { char name[12]; int age; double score; };

/* Subtracting ages gives the right sign only while the difference fits an int. The name breaks
   ties, so equal ages do not leave the order to qsort. */
static int by_age_then_name(const void *a, const void *b)
{
    const struct person *p = (const struct person *)a, *q = (const struct person *)b;
    if (p->age != q->age)
        return p->age - q->age;
    return strcmp(p->name, q->name);
}

/* The reversed signs sort from large to small. A 64-bit difference cut down to int could lose its
   sign or become 0, as 1ll << 40 would. */
static int compare_descending_ll(const void *a, const void *b)
{
    long long x = *(const long long *)a, y = *(const long long *)b;
    return x > y ? -1 : x < y;
}

static void sorting(void)
{
    int numbers[] = { 5, -3, 99, 0, 42, -3, 7, 2147483647, -2147483647 - 1, 1 };
    int n = (int)(sizeof numbers / sizeof numbers[0]), i;
    qsort(numbers, n, sizeof numbers[0], compare_ints);
    printf("ints");
    for (i = 0; i < n; i++)
        printf(" %d", numbers[i]);
    printf("\n");
    int key = 42, missing = 6;
    /* The array must already be sorted by compare_ints. After sorting, 42 stands at index 7,
       behind both copies of -3. */
    int *hit = (int *)bsearch(&key, numbers, n, sizeof numbers[0], compare_ints);
    CHECK(hit && *hit == 42);
    CHECK(bsearch(&missing, numbers, n, sizeof numbers[0], compare_ints) == NULL);
    CHECK(bsearch(&key, numbers, 0, sizeof numbers[0], compare_ints) == NULL);
    printf("found at %d\n", (int)(hit - numbers));

    const char *words[] = { "pear", "apple", "fig", "banana", "apple", "cherry", "" };
    qsort(words, 7, sizeof words[0], compare_strings);
    printf("words");
    for (i = 0; i < 7; i++)
        printf(" [%s]", words[i]);
    printf("\n");

    struct person people[] = {
        { "dora", 30, 1.5 }, { "al", 25, 2.5 }, { "cy", 30, 0.5 }, { "bo", 25, 3.0 }, { "ed", 20, 9.0 },
    };
    qsort(people, 5, sizeof people[0], by_age_then_name);
    for (i = 0; i < 5; i++)
        printf("%s/%d/%g ", people[i].name, people[i].age, people[i].score);
    printf("\n");
    /* The score plays no part in the comparison, so a probe with 0 still finds the entry whose
       score is 0.5. */
    struct person probe = { "cy", 30, 0 };
    struct person *found = (struct person *)bsearch(&probe, people, 5, sizeof people[0], by_age_then_name);
    CHECK(found && found->score == 0.5);

    long long wide[] = { 1ll << 40, -1, 5000000000ll, 0, -(1ll << 50) };
    qsort(wide, 5, sizeof wide[0], compare_descending_ll);
    printf("wide %lld %lld %lld %lld %lld\n", wide[0], wide[1], wide[2], wide[3], wide[4]);
    qsort(numbers, 1, sizeof numbers[0], compare_ints);
    qsort(numbers, 0, sizeof numbers[0], compare_ints);
}

struct node { int value; struct node *next; };

static void heap(void)
{
    int i;
    /* A list built and freed, a growing array, zeroed blocks. */
    struct node *head = NULL;
    for (i = 0; i < 1000; i++) {
        struct node *n = (struct node *)malloc(sizeof *n);
        CHECK(n != NULL);
        n->value = i;
        n->next = head;
        head = n;
    }
    long total = 0;
    while (head) {
        /* The link is read before the node is freed, because the node may not be touched
           afterwards. */
        struct node *next = head->next;
        total += head->value;
        free(head);
        head = next;
    }
    printf("list %ld\n", total);
    int *grow = NULL, cap = 0;
    for (i = 0; i < 5000; i++) {
        if (i == cap) {
            cap = cap ? cap * 2 : 4;
            /* The first pass has grow as NULL, which makes realloc act as malloc. The block may
               move on later passes, so grow is replaced by the returned pointer. */
            int *bigger = (int *)realloc(grow, cap * sizeof *grow);
            CHECK(bigger != NULL);
            grow = bigger;
        }
        grow[i] = i * 3;
    }
    /* Capacity doubles from 4, so index 2048 is the first element written after one of the growth
       steps; the checks cover values on both sides of it. */
    CHECK(grow[4999] == 14997 && grow[0] == 0 && grow[2048] == 6144);
    grow = (int *)realloc(grow, 10 * sizeof *grow);
    CHECK(grow && grow[9] == 27);
    free(grow);
    unsigned char *zeros = (unsigned char *)calloc(100, 3);
    int nonzero = 0;
    for (i = 0; i < 300; i++)
        nonzero += zeros[i] != 0;
    CHECK(nonzero == 0);
    free(zeros);
    free(NULL);
    char *s = (char *)malloc(1);
    CHECK(s != NULL);
    *s = 0;
    /* Growing keeps the old contents, and 64 bytes leave room for "grown" with its terminator. */
    s = (char *)realloc(s, 64);
    strcpy(s, "grown");
    printf("heap %s\n", s);
    free(s);
    void *fresh = realloc(NULL, 16);
    CHECK(fresh != NULL);
    free(fresh);
}

static void others(void)
{
    int i;
    srand(1);
    printf("rand");
    for (i = 0; i < 6; i++)
        printf(" %d", rand());
    printf("\n");
    srand(12345);
    int first = rand();
    /* The same seed must restart the same sequence, so the next value equals first. */
    srand(12345);
    CHECK(rand() == first);
    for (i = 0; i < 1000; i++) {
        int r = rand();
        CHECK(r >= 0 && r <= RAND_MAX);
    }
    CHECK(getenv("QV_SURELY_UNSET_NAME_123") == NULL);
    printf("exit codes %d %d\n", EXIT_SUCCESS, EXIT_FAILURE);
}

/* assert evaluates its operand once, and not at all under NDEBUG (the
 * header may be read again with another setting; the reference build may
 * start with NDEBUG defined). */
static int evaluated;
/* The returned count identifies the call, which lets an assert check both that it ran and how
   often. */
static int touch(void) { return ++evaluated; }

static void assertions(void)
{
#undef NDEBUG
#include <assert.h>
    assert(touch() == 1);
    assert(evaluated == 1 && sizeof(int) == 4);
#define NDEBUG
#include <assert.h>
    /* Disabled, the operand is not evaluated; if it were, touch would return 2 here and the next
       assert would see 3. */
    assert(touch() == 100);
#undef NDEBUG
#include <assert.h>
    assert(touch() == 2);
    CHECK(evaluated == 2);
    printf("asserts %d\n", evaluated);
}

int main(void)
{
    integers();
    assertions();
    floats();
    sorting();
    heap();
    others();
    printf("done %d\n", first_failure);
    return first_failure;
}
