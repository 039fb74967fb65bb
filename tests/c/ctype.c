/* The character classes and case mappings over every unsigned char value
 * and EOF: each classifier's members are printed as ranges, so that one
 * line shows a whole class; and the classifiers used the way programs do
 * (on a plain char cast to unsigned char, in conditions and loops). */
#include <ctype.h>
#include <stdio.h>

/* A table pairs each classifier's name with its function, and one loop sweeps them all, folding
   consecutive members into ranges as it goes. The case mappings are swept the same way and
   counted, and the last part scans short strings as ordinary callers would. Most results are only
   printed; the checks cover the round trip of case mappings and the number reader. The first
   failed check gives the exit status. */
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

typedef int (*classifier)(int);

/* A name without parentheses after it denotes the function even where the header also defines a
   macro of that name, so its address can be stored. */
static const struct { const char *name; classifier fn; } classes[] = {
    { "isalnum", isalnum }, { "isalpha", isalpha }, { "iscntrl", iscntrl }, { "isdigit", isdigit },
    { "isgraph", isgraph }, { "islower", islower }, { "isprint", isprint }, { "ispunct", ispunct },
    { "isspace", isspace }, { "isupper", isupper }, { "isxdigit", isxdigit }, { "isblank", isblank },
};

static void class_ranges(void)
{
    int k, c;
    for (k = 0; k < (int)(sizeof classes / sizeof classes[0]); k++) {
        /* A start of -1 means that no range is open. */
        int start = -1, members = 0;
        printf("%s:", classes[k].name);
        /* Runs one step past 255 so that a range reaching the last value is still closed. At 256
           the && keeps the classifier from being called, as that is outside its domain. */
        for (c = 0; c <= 256; c++) {
            int in = c < 256 && classes[k].fn(c) != 0;
            members += in;
            if (in && start < 0)
                start = c;
            if (!in && start >= 0) {
                /* A lone member uses the short format and the extra argument is ignored. For
                   isdigit the range opens at 48 and closes at c = 58, printing 48-57. */
                printf(start == c - 1 ? " %d" : " %d-%d", start, c - 1);
                start = -1;
            }
        }
        printf(" (%d) eof %d\n", members, classes[k].fn(EOF) != 0);
    }
}

static void mappings(void)
{
    int c, upper = 0, lower = 0, same = 0;
    for (c = 0; c < 256; c++) {
        int u = toupper(c), l = tolower(c);
        upper += u != c;
        lower += l != c;
        same += u == c && l == c;
        /* Each changed letter must map back to itself through tolower. */
        if (u != c)
            CHECK(islower(c) && isupper(u) && tolower(u) == c);
    }
    printf("mappings %d %d %d eof %d %d\n", upper, lower, same, toupper(EOF), tolower(EOF));
    printf("case %c%c%c %c%c%c\n", toupper('a'), toupper('Z'), toupper('5'), tolower('A'), tolower('z'), tolower('@'));
}

/* A word counter and a number reader written with the classifiers. */
static void in_use(void)
{
    const char *text = "  Hello, world!\tThe 3 quick\nfoxes: 42x 0x1F end ";
    int words = 0, digits = 0, upper = 0, punct = 0, inWord = 0;
    const char *p;
    for (p = text; *p; p++) {
        /* Where plain char is signed it can be negative, but the classifiers accept only unsigned
           char values and EOF. */
        unsigned char c = (unsigned char)*p;
        /* A word is counted at its first non-space character, so punctuation and digits belong to
           words: "42x" is one. */
        if (isspace(c))
            inWord = 0;
        else if (!inWord) {
            inWord = 1;
            words++;
        }
        digits += isdigit(c) != 0;
        upper += isupper(c) != 0;
        punct += ispunct(c) != 0;
    }
    printf("words %d digits %d upper %d punct %d\n", words, digits, upper, punct);
    char word[16];
    int n = 0;
    /* The limit of 15 leaves room for the terminator in word. toupper returns '-', '_' and '9'
       unchanged, giving "mIxEd-cASE_9". */
    for (p = "MiXeD-Case_9"; *p && n < 15; p++)
        word[n++] = (char)(isupper((unsigned char)*p) ? tolower((unsigned char)*p) : toupper((unsigned char)*p));
    word[n] = 0;
    printf("swapped %s\n", word);
    long value = 0;
    for (p = "  -1234xyz"; isspace((unsigned char)*p); p++)
        ;
    int negative = *p == '-';
    if (negative)
        p++;
    /* Builds 1, 12, 123, 1234 and stops at 'x'; the sign is only noted, not applied. */
    while (isdigit((unsigned char)*p))
        value = value * 10 + (*p++ - '0');
    CHECK(value == 1234 && negative && *p == 'x');
    char high = (char)0xE9;
    CHECK(!isalpha((unsigned char)high) || isalpha((unsigned char)high));
    printf("high %d %d\n", isprint((unsigned char)high) != 0, isspace((unsigned char)high) != 0);
}

int main(void)
{
    class_ranges();
    mappings();
    in_use();
    printf("done %d\n", first_failure);
    return first_failure;
}
