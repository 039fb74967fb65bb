/* Standard input and output: the printf conversions with flags, widths and
 * precisions over every argument width; sprintf and _snprintf results and
 * truncation; sscanf; a file written, read back, positioned, pushed back
 * and removed; character and line output on stdout. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

/* Results that can be tested in place go through CHECK, while formatted text is printed so that it
   can be judged as output. main runs the groups one after another; they share only first_failure
   and stdout. The format groups walk tables of rows, and the file group writes a temporary file
   whose exact bytes its later reads and seeks depend on. The last line printed and the exit status
   both carry first_failure, where zero means that no CHECK failed. */
static int first_failure;
/* The condition is evaluated before first_failure is looked at, so calls with side effects inside
   CHECK still run after an earlier failure. */
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

/* One format with one int argument per row. */
static const struct { const char *fmt; int v; } int_rows[] = {
    { "[%d]", 0 }, { "[%d]", -1 }, { "[%i]", 2147483647 }, { "[%d]", -2147483647 - 1 },
    { "[%5d]", 42 }, { "[%-5d]", 42 }, { "[%05d]", -42 }, { "[%+d]", 7 }, { "[% d]", 7 },
    { "[%.3d]", 5 }, { "[%8.3d]", -5 }, { "[%.0d]", 0 }, { "[%u]", -1 }, { "[%x]", 255 },
    { "[%X]", 0xBEEF }, { "[%#x]", 255 }, { "[%#o]", 8 }, { "[%o]", 0 }, { "[%08X]", 0xABC },
    { "[%c]", 'A' }, { "[%3c]", 'z' }, { "[%-3c]", 'z' }, { "[%hd]", 70000 }, { "[%hu]", -1 },
    { "[%hx]", 0x12345 }, { "[%ld]", -99 }, { "[%lu]", 4000000 },
};

/* 2.5 and 3.5 are exact in binary, so "%.0f" has to round a true tie; 2.675 is stored slightly
   below its decimal value and is no tie. With the default precision of 6, %g keeps 100000 but
   turns 1000000 into 1e+06. */
static const struct { const char *fmt; double v; } double_rows[] = {
    { "[%f]", 3.14159265358979 }, { "[%.2f]", 2.675 }, { "[%10.3f]", -1.5 }, { "[%-10.1f]", 9.99 },
    { "[%+.0f]", 2.5 }, { "[%.0f]", 3.5 }, { "[%#.0f]", 1.0 }, { "[%e]", 12345.678 },
    { "[%.3E]", 0.000123456 }, { "[%g]", 100000.0 }, { "[%g]", 1000000.0 }, { "[%g]", 1e-5 },
    { "[%g]", 0.0001 }, { "[%G]", 1.5e-10 }, { "[%.3g]", 3.14159 }, { "[%#g]", 2.0 },
    { "[%010.4f]", -3.25 }, { "[% f]", 1.0 }, { "[%f]", -0.0 }, { "[%g]", 1e300 },
    { "[%.15g]", 0.1 }, { "[%.17g]", 0.1 }, { "[%f]", 1e15 }, { "[%e]", 0.0 },
};

/* The field type widens plain literals such as -1 and 42 to 64 bits, so each argument has the size
   its format reads. */
static const struct { const char *fmt; long long v; } wide_rows[] = {
    { "[%lld]", 9223372036854775807ll }, { "[%lld]", -9223372036854775807ll - 1 },
    { "[%llu]", -1 }, { "[%llx]", 0x123456789abcdefll }, { "[%I64d]", -1234567890123ll },
    { "[%20lld]", 42 }, { "[%-20lld]", -42 }, { "[%020lld]", 1ll << 40 },
};

static void formats(void)
{
    /* sprintf has no bound, so a new row must fit here: "%f" with 1e300 would need over 300
       characters. */
    char buf[128];
    int i;
    for (i = 0; i < (int)(sizeof int_rows / sizeof int_rows[0]); i++) {
        int n = sprintf(buf, int_rows[i].fmt, int_rows[i].v);
        /* This holds because no row prints a zero byte; "%c" with 0 would make strlen stop early. */
        CHECK(n == (int)strlen(buf));
        printf("%s %s\n", int_rows[i].fmt, buf);
    }
    for (i = 0; i < (int)(sizeof double_rows / sizeof double_rows[0]); i++) {
        sprintf(buf, double_rows[i].fmt, double_rows[i].v);
        printf("%s %s\n", double_rows[i].fmt, buf);
    }
    for (i = 0; i < (int)(sizeof wide_rows / sizeof wide_rows[0]); i++) {
        sprintf(buf, wide_rows[i].fmt, wide_rows[i].v);
        printf("%s %s\n", wide_rows[i].fmt, buf);
    }
    /* Strings, star widths, %n, %%, float promoted, mixed widths in one call. */
    printf("[%s] [%10s] [%-10s] [%.3s] [%*d] [%-*d] [%.*s]\n", "abc", "right", "left", "truncate", 6, 1,
           6, 2, 2, "xyz");
    int count = 0;
    printf("abc%n|%%|\n", &count);
    CHECK(count == 3);
    float f = 1.25f;
    char c = -3;
    short s = -300;
    unsigned char uc = 250;
    /* Variable arguments promote float to double and the small integers to int. The cast comes
       before the multiplication because -300 * 1000000000 does not fit an int. */
    printf("%f %d %d %d %lld %g %s %c\n", f, c, s, uc, (long long)s * 1000000000, (double)f / 3, "tail", 'E');
    printf("%d %lld %d %f %d\n", 1, 2ll, 3, 4.0, 5);
    printf("[%s]\n", "");
    printf("%5s|%-5s|%5.1s|\n", "", "ab", "xyz");
}

static void string_output(void)
{
    char buf[32];
    int n = sprintf(buf, "%s-%d", "abc", 12);
    CHECK(n == 6 && strcmp(buf, "abc-12") == 0);
    memset(buf, '#', sizeof buf);
    n = _snprintf(buf, 5, "%d", 123);
    CHECK(n == 3 && strcmp(buf, "123") == 0);
    memset(buf, '#', sizeof buf);
    /* On truncation _snprintf returns a negative value and leaves no terminator, so memcmp is used
       and the '#' at index 4 shows where writing stopped. */
    n = _snprintf(buf, 4, "%s", "overflow");
    CHECK(n < 0 && memcmp(buf, "over#", 5) == 0);
    n = _snprintf(buf, 4, "%s", "abcd");
    CHECK(n == 4 && memcmp(buf, "abcd#", 5) == 0);
    /* The standard forms: the full length comes back and the text always ends. */
    memset(buf, '#', sizeof buf);
    n = snprintf(buf, 4, "%s", "overflow");
    CHECK(n == 8 && strcmp(buf, "ove") == 0);
    n = snprintf(buf, sizeof buf, "%d-%d", 12, 34);
    CHECK(n == 5 && strcmp(buf, "12-34") == 0);
    /* With size 0 nothing is stored and the call only measures: "00007" is 5 characters. */
    n = snprintf(NULL, 0, "%05d", 7);
    CHECK(n == 5);
    n = snprintf(buf, 1, "abc");
    CHECK(n == 3 && buf[0] == 0);
    /* The argument buf is just a pointer, so its text is read after the inner call has filled it,
       whatever the evaluation order. The length is 8, but only "2.5|t" fits. */
    printf("snprintf %d [%s]\n", snprintf(buf, 6, "%g|%s", 2.5, "tail"), buf);
    n = sprintf(buf, "%c%c%c", 'a', 0, 'b');
    CHECK(n == 3 && buf[1] == 0 && buf[2] == 'b');
    printf("snprintf %d\n", n);
}

static void scanning(void)
{
    int a = 0, b = 0, n = 0, consumed = 0;
    unsigned x = 0;
    double d = 0;
    float f = 0;
    char word[16] = "", rest[16] = "";
    long long big = 0;
    n = sscanf("12 -34 ff 2.5 0.125 hello world", "%d %d %x %lf %f %15s %15s", &a, &b, &x, &d, &f, word, rest);
    printf("scan %d: %d %d %u %g %g %s %s\n", n, a, b, x, d, (double)f, word, rest);
    /* %n stores the 9 characters consumed by "key=value" and is not counted in the result, which
       is 2. */
    n = sscanf("key=value;tail", "%15[^=]=%15[^;]%n", word, rest, &consumed);
    printf("scan %d: %s %s %d\n", n, word, rest, consumed);
    n = sscanf("  42abc", "%d%3s", &a, word);
    printf("scan %d: %d %s\n", n, a, word);
    /* A mismatch gives 0 and leaves a at 42; the empty input below gives EOF instead. */
    n = sscanf("abc", "%d", &a);
    printf("scan %d\n", n);
    n = sscanf("", "%d", &a);
    printf("scan %d\n", n);
    /* %i takes the base from the prefix, so 077 is 63 and 0x1A is 26. */
    n = sscanf("9000000000 077 0x1A", "%lld %i %i", &big, &a, &b);
    printf("scan %d: %lld %d %d\n", n, big, a, b);
    n = sscanf("1,2,3", "%d,%*d,%d", &a, &b);
    printf("scan %d: %d %d\n", n, a, b);
    char ch1 = 0, ch2 = 0;
    /* The space in the format skips blanks; without it the second %c would read the space itself. */
    n = sscanf("x y", "%c %c", &ch1, &ch2);
    printf("scan %d: %c%c\n", n, ch1, ch2);
}

static void files(void)
{
    const char *name = "qv_stdio_check.tmp";
    /* Binary mode keeps '\n' at one byte, so the file is 11 + 9 + 2 + 20 = 42 bytes with 4-byte
       ints, which the seeks below rely on. */
    FILE *f = fopen(name, "wb");
    CHECK(f != NULL);
    if (!f)
        return;
    CHECK(fputs("first line\n", f) >= 0);
    CHECK(fprintf(f, "%d %s\n", 2, "second") == 9);
    CHECK(fputc('3', f) == '3');
    CHECK(putc('\n', f) == '\n');
    int numbers[5] = { 1, -2, 300000, 4, 5 };
    CHECK(fwrite(numbers, sizeof numbers[0], 5, f) == 5);
    long end = ftell(f);
    printf("written %ld\n", end);
    CHECK(fclose(f) == 0);

    f = fopen(name, "rb");
    CHECK(f != NULL);
    if (!f)
        return;
    char line[64];
    CHECK(fgets(line, sizeof line, f) == line && strcmp(line, "first line\n") == 0);
    fgets(line, sizeof line, f);
    printf("line %s", line);
    int c = fgetc(f);
    CHECK(c == '3');
    CHECK(ungetc('X', f) == 'X');
    CHECK(getc(f) == 'X');
    CHECK(getc(f) == '\n');
    int back[5] = { 0 };
    CHECK(fread(back, sizeof back[0], 5, f) == 5);
    CHECK(memcmp(back, numbers, sizeof back) == 0);
    /* Reading exactly to the end does not set the end-of-file flag; it takes this further read. */
    CHECK(fgetc(f) == EOF && feof(f) && !ferror(f));
    clearerr(f);
    CHECK(!feof(f));
    CHECK(fseek(f, 6, SEEK_SET) == 0 && ftell(f) == 6);
    fgets(line, 5, f);
    printf("seek [%s]\n", line);
    /* Eight bytes from the end lie the last two ints, so the request for five returns 2 and yields
       4 and 5. */
    CHECK(fseek(f, -8, SEEK_END) == 0);
    CHECK(fread(back, sizeof back[0], 5, f) == 2);
    printf("tail %d %d\n", back[0], back[1]);
    fpos_t pos;
    rewind(f);
    CHECK(fgetpos(f, &pos) == 0);
    fgetc(f);
    fgetc(f);
    CHECK(fsetpos(f, &pos) == 0 && fgetc(f) == 'f');
    char small[4];
    rewind(f);
    CHECK(fgets(small, sizeof small, f) == small && strcmp(small, "fir") == 0);
    fclose(f);

    f = fopen(name, "a+");
    CHECK(f != NULL);
    if (f) {
        fputs("appended", f);
        /* A stream opened for update needs a seek or flush between writing and reading. */
        fseek(f, 0, SEEK_SET);
        CHECK(fgetc(f) == 'f');
        fclose(f);
    }
    CHECK(remove(name) == 0);
    /* Successful calls do not reset errno, so it is cleared to make ENOENT attributable to the
       fopen below. */
    errno = 0;
    CHECK(fopen(name, "rb") == NULL && errno == ENOENT);
    CHECK(remove(name) != 0);
}

static void console(void)
{
    CHECK(putchar('p') == 'p');
    putchar('\n');
    CHECK(puts("puts adds a line") >= 0);
    CHECK(fputs("fputs does not\n", stdout) >= 0);
    CHECK(fprintf(stdout, "%s %d\n", "fprintf", 1) == 10);
    CHECK(printf("%s", "") == 0);
    CHECK(printf("%d\n", 12345) == 6);
    fflush(stdout);
}

int main(void)
{
    formats();
    string_output();
    scanning();
    files();
    console();
    printf("done %d\n", first_failure);
    return first_failure;
}
