/* The string and memory functions: lengths, copies with and without
 * padding, concatenation, comparisons (signs only, bytes above 127
 * included), searches, tokens, overlapping moves, fills and the error
 * texts. */
#include <stdio.h>
#include <string.h>

/* Calls with known answers are tested through CHECK, and comparison signs, positions and texts are
   printed. main runs the groups in turn, each on its own local buffers, and reports the line of
   the first failed check as output and exit status. Several checks fill a buffer with a marker
   byte first, so that writes beyond the intended range become visible. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

/* The comparison functions promise only the sign of their result, so it is reduced to -1, 0 or 1
   before printing. */
static int sign(int v) { return v < 0 ? -1 : v > 0; }

/* Bytes compare as unsigned char, so "\x80" sorts after "\x7f". A count of 100 is allowed for
   strncmp because it stops at the terminator. */
static const struct { const char *a, *b; int n; } compare_rows[] = {
    { "", "", 0 }, { "a", "", 1 }, { "", "a", 1 }, { "abc", "abd", 3 }, { "abc", "abd", 2 },
    { "abc", "abcd", 4 }, { "ABC", "abc", 3 }, { "\x80", "\x7f", 1 }, { "\xff", "a", 1 },
    { "same", "same", 100 }, { "zz", "z", 1 },
};

static void compare(void)
{
    int i;
    for (i = 0; i < (int)(sizeof compare_rows / sizeof compare_rows[0]); i++) {
        const char *a = compare_rows[i].a, *b = compare_rows[i].b;
        int n = compare_rows[i].n;
        /* memcmp does not stop at a terminator, so a count longer than either string is replaced
           by 1; even an empty string has that one byte. */
        printf("cmp \"%s\" \"%s\" %d: %d %d %d %d\n", a, b, n, sign(strcmp(a, b)), sign(strncmp(a, b, n)),
               sign(memcmp(a, b, n <= (int)strlen(a) && n <= (int)strlen(b) ? n : 1)), sign(strcoll(a, b)));
    }
    CHECK(strncmp("abc", "xyz", 0) == 0 && memcmp("a", "b", 0) == 0);
}

static void copies(void)
{
    char buf[32];
    CHECK(strlen("") == 0 && strlen("hello") == 5 && strlen("a\0b") == 1);
    CHECK(strnlen("hello", 3) == 3 && strnlen("hi", 10) == 2 && strnlen("", 0) == 0 && strnlen("abc", 0) == 0);
    CHECK(strcpy(buf, "copy") == buf && strcmp(buf, "copy") == 0);
    memset(buf, 'x', sizeof buf);
    /* strncpy pads with zeros up to the count, so indexes 2 to 4 become 0 and index 5 keeps its
       'x'. */
    CHECK(strncpy(buf, "ab", 5) == buf);
    CHECK(buf[0] == 'a' && buf[1] == 'b' && buf[2] == 0 && buf[4] == 0 && buf[5] == 'x');
    memset(buf, 'x', sizeof buf);
    strncpy(buf, "abcdef", 3);
    CHECK(buf[2] == 'c' && buf[3] == 'x');
    /* The buffer has no terminator after the previous strncpy, so strcpy must restore one before
       strcat looks for the end. */
    strcpy(buf, "one");
    CHECK(strcat(buf, "two") == buf && strcmp(buf, "onetwo") == 0);
    strncat(buf, "threefour", 5);
    CHECK(strcmp(buf, "onetwothree") == 0);
    strncat(buf, "", 3);
    strncat(buf, "!", 10);
    printf("copies %s %d\n", buf, (int)strlen(buf));

    char area[16] = "0123456789";
    /* Source and destination overlap; memmove still copies the original bytes, giving
       "0101234589". */
    memmove(area + 2, area, 6);
    printf("move right %s\n", area);
    strcpy(area, "0123456789");
    memmove(area, area + 3, 7);
    printf("move left %s\n", area);
    char dst[8];
    CHECK(memcpy(dst, "abcdefg", 8) == dst && strcmp(dst, "abcdefg") == 0);
    CHECK(memset(dst, 0x41, 3) == dst && strcmp(dst, "AAAdefg") == 0);
    /* memset uses only the low byte of its value, so 0x1FF stores 0xFF. */
    memset(dst, 0x1FF, 2);
    CHECK((unsigned char)dst[0] == 0xFF && dst[2] == 'A');
    int words[4];
    memset(words, 0, sizeof words);
    CHECK(words[3] == 0);
    memset(words, 0xFF, sizeof words);
    CHECK(words[2] == -1);
}

static void searches(void)
{
    const char *s = "hello, world";
    printf("strchr %d %d %d\n", (int)(strchr(s, 'o') - s), strchr(s, 'z') == NULL, (int)(strchr(s, 0) - s));
    printf("strrchr %d %d\n", (int)(strrchr(s, 'o') - s), strrchr(s, 'q') == NULL);
    printf("strstr %d %d %d\n", (int)(strstr(s, "wor") - s), strstr(s, "xyz") == NULL, strstr(s, "") == s);
    printf("strspn %d %d %d\n", (int)strspn(s, "hel"), (int)strspn(s, ""), (int)strspn("aaa", "a"));
    printf("strcspn %d %d %d\n", (int)strcspn(s, " ,"), (int)strcspn(s, "xyz"), (int)strcspn("", "a"));
    printf("strpbrk %d %d\n", (int)(strpbrk(s, "wd") - s), strpbrk(s, "XYZ") == NULL);
    const char bytes[] = { 1, 2, 0, 3, (char)200, 4 };
    CHECK(memchr(bytes, 3, sizeof bytes) == bytes + 3);
    CHECK(memchr(bytes, 200, sizeof bytes) == bytes + 4);
    CHECK(memchr(bytes, 0, sizeof bytes) == bytes + 2);
    /* The 4 is at index 5, just outside the first five bytes. */
    CHECK(memchr(bytes, 4, 5) == NULL);
    CHECK(strchr("\xe9t\xe9", 0xe9 - 256) != NULL);
}

static void tokens(void)
{
    /* strtok writes zero bytes into the text, so it needs a writable array. Runs of delimiters
       count as one, so no empty tokens appear. */
    char text[] = "  alpha, beta;;gamma , ,delta  ";
    char *t = strtok(text, " ,;");
    printf("tokens");
    while (t) {
        printf(" [%s]", t);
        t = strtok(NULL, " ,;");
    }
    printf("\n");
    char only[] = ",,,";
    CHECK(strtok(only, ",") == NULL);
    char one[] = "single";
    CHECK(strtok(one, ",") == one && strtok(NULL, ",") == NULL);
}

static void others(void)
{
    int e;
    for (e = 0; e < 5; e++)
        printf("strerror %d %s\n", e, strerror(e));
    printf("strerror 34 %s\n", strerror(34));
    char x[16];
    /* In the default C locale the transformed text equals the source, and the returned length
       excludes the terminator. */
    size_t n = strxfrm(x, "abc", sizeof x);
    CHECK(n == 3 && strcmp(x, "abc") == 0);
}

int main(void)
{
    compare();
    copies();
    searches();
    tokens();
    others();
    printf("done %d\n", first_failure);
    return first_failure;
}
