/* Non-local jumps: setjmp's first and later returns, longjmp's value
 * (0 arrives as 1), jumps out of deep recursion and out of nested calls
 * through several buffers, volatile locals kept across the jump, a buffer
 * in a struct and in an array, setjmp in the conditions programs write
 * (if, switch, a comparison, a negation), an error-recovery loop that
 * jumps back into the same function many times, and a jump out of a
 * comparator called by qsort. */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

static jmp_buf top;
static int depth_reached;

static void dive(int depth, int limit)
{
    char pad[64];
    memset(pad, depth, sizeof pad);
    depth_reached = depth;
    if (depth == limit)
        longjmp(top, depth);
    dive(depth + 1, limit);
    CHECK(0);       /* never reached */
    CHECK(pad[0] == (char)depth);
}

static void basics(void)
{
    volatile int passes = 0;
    int r = setjmp(top);
    passes++;
    if (r == 0) {
        CHECK(passes == 1);
        longjmp(top, 7);
    }
    CHECK(r == 7 && passes == 2);
    printf("first %d passes %d\n", r, passes);

    r = setjmp(top);
    if (r == 0)
        longjmp(top, 0);
    CHECK(r == 1);
    printf("zero arrives as %d\n", r);

    r = setjmp(top);
    if (r == 0)
        dive(1, 200);
    printf("dive %d reached %d\n", r, depth_reached);
    CHECK(r == 200);

    r = setjmp(top);
    if (r == 0)
        longjmp(top, -5);
    CHECK(r == -5);
}

/* Two buffers: the inner handler passes some jumps on to the outer one. */
static jmp_buf outer, inner;

static void raise_error(int code)
{
    if (code >= 100)
        longjmp(outer, code);
    longjmp(inner, code);
}

static int guarded(int code)
{
    int r = setjmp(inner);
    if (r)
        return -r;
    raise_error(code);
    return 0;
}

static void nested(void)
{
    volatile int handled = 0;
    int r = setjmp(outer);
    if (r == 0) {
        handled += guarded(3) == -3;
        handled += guarded(42) == -42;
        guarded(150);
        CHECK(0);
    }
    CHECK(r == 150 && handled == 2);
    printf("nested %d handled %d\n", r, handled);
}

/* Locals across the jump: volatile ones keep their last stores. */
static void locals(void)
{
    volatile int counter = 10;
    volatile double d = 1.5;
    volatile long long big = 1ll << 40;
    char text[16];
    strcpy(text, "before");
    jmp_buf here;
    int r = setjmp(here);
    if (r == 0) {
        counter = 20;
        d = 2.75;
        big = -3;
        strcpy(text, "after");
        longjmp(here, 1);
    }
    CHECK(counter == 20 && d == 2.75 && big == -3 && strcmp(text, "after") == 0);
    printf("locals %d %g %lld %s\n", counter, d, big, text);
}

struct task { int id; jmp_buf resume; int result; };

static void finish(struct task *t, int value)
{
    t->result = value;
    longjmp(t->resume, t->id);
}

static void buffers_in_data(void)
{
    struct task tasks[3];
    int i;
    for (i = 0; i < 3; i++) {
        tasks[i].id = i + 1;
        tasks[i].result = 0;
        int r = setjmp(tasks[i].resume);
        if (r == 0)
            finish(&tasks[i], (i + 1) * 11);
        CHECK(r == i + 1);
    }
    printf("tasks %d %d %d\n", tasks[0].result, tasks[1].result, tasks[2].result);
    jmp_buf list[2];
    volatile int which = 0;
    if (setjmp(list[1]) == 0) {
        which = 1;
        longjmp(list[1], 2);
    }
    CHECK(which == 1);
}

/* setjmp in the expression forms that are allowed. */
static void condition_forms(void)
{
    jmp_buf b;
    volatile int path = 0;
    switch (setjmp(b)) {
    case 0: path = 1; longjmp(b, 2);
    case 2: path = path * 10 + 2; break;
    default: path = -1; break;
    }
    CHECK(path == 12);
    path = 0;
    if (!setjmp(b)) {
        path = 1;
        longjmp(b, 9);
    } else {
        path += 100;
    }
    CHECK(path == 101);
    path = 0;
    if (setjmp(b) < 3) {
        path++;
        longjmp(b, path < 3 ? path : 5);
    }
    CHECK(path == 3);
    printf("conditions %d\n", path);
}

/* A loop that recovers from an error raised at every step. */
static jmp_buf retry;

static int parse_digit(char c)
{
    if (c < '0' || c > '9')
        longjmp(retry, c);
    return c - '0';
}

static void recovery_loop(void)
{
    const char *input = "12a3bc45?6";
    volatile int pos = 0, sum = 0, errors = 0;
    int bad = setjmp(retry);
    if (bad) {
        errors++;
        pos++;
    }
    while (input[pos]) {
        sum += parse_digit(input[pos]);
        pos++;
    }
    CHECK(sum == 21 && errors == 4);
    printf("recovery sum %d errors %d\n", sum, errors);
    volatile int rounds = 0;
    if (setjmp(retry) < 1000) {
        if (++rounds < 1000)
            longjmp(retry, rounds);
    }
    CHECK(rounds == 1000);
}

/* A jump out of the C run time's frames: a comparator ends the sort. */
static jmp_buf abort_sort;
static int compares;

static int stop_after_five(const void *a, const void *b)
{
    if (++compares == 5)
        longjmp(abort_sort, 99);
    return *(const int *)a - *(const int *)b;
}

static void out_of_the_run_time(void)
{
    int v[20], i;
    for (i = 0; i < 20; i++)
        v[i] = (i * 7) % 20;
    int r = setjmp(abort_sort);
    if (r == 0) {
        qsort(v, 20, sizeof v[0], stop_after_five);
        CHECK(0);
    }
    CHECK(r == 99 && compares == 5);
    printf("sort ended %d after %d\n", r, compares);
}

int main(void)
{
    basics();
    nested();
    locals();
    buffers_in_data();
    condition_forms();
    recovery_loop();
    out_of_the_run_time();
    printf("done %d\n", first_failure);
    return first_failure;
}
