#define QVNOH
// Destructor runs at every way out of a scope: goto forward and backward
// across blocks, switch jumps into and out of blocks, return from nested
// blocks and loops, break and continue in nested loops, objects of for
// headers and conditions, temporaries of conditions, return values and
// arguments, and explicit destructor calls. Every construction and
// destruction is printed.
extern "C" int printf(const char *, ...);

struct T {
    int id;
    T(int n) : id(n) { printf(" T%d", id); }
    ~T() { printf(" ~T%d", id); }
    int get() const { return id; }
};

static void forward_out_of_blocks(int k)
{
    printf("forward %d:", k);
    T a(1);
    {
        T b(2);
        {
            T c(3);
            if (k == 1)
                goto out;
            T d(4);
            if (k == 2)
                goto mid;
        }
    mid:
        printf(" mid");
    }
out:
    printf(" out\n");
}

static void backward_into_outer(void)
{
    printf("backward:");
    int i = 0;
    T a(10);
again:
    {
        T b(20 + i);
        i++;
        if (i < 3)
            goto again;
    }
    printf(" done %d\n", i);
}

static void backward_in_same_block(void)
{
    printf("same block:");
    int n = 0;
    T a(30);
top:
    T b(40 + n);
    if (++n < 3)
        goto top;
    printf(" end\n");
}

static void forward_within_block(void)
{
    printf("within:");
    T a(50);
    goto skip;
    printf(" never");
skip:
    T b(51);
    printf(" end\n");
}

static int goto_out_of_loops(void)
{
    printf("loops:");
    for (int i = 0; i < 3; i++) {
        T a(60 + i);
        for (int j = 0; j < 3; j++) {
            T b(70 + j);
            if (i == 1 && j == 1)
                goto found;
        }
    }
    printf(" not found\n");
    return 0;
found:
    printf(" found\n");
    return 1;
}

static void switch_blocks(int v)
{
    printf("switch %d:", v);
    T a(80);
    switch (v) {
    case 1: {
        T b(81);
        if (v == 1)
            break;
        printf(" never");
    }
    case 2: {
        T c(82);
        {
            T d(83);
            goto leave;
        }
    }
    case 3:
        printf(" three");
    default: {
        T e(84);
        printf(" default");
    }
    }
    printf(" after");
leave:
    printf(" end\n");
}

static int return_from_depth(int k)
{
    printf("return %d:", k);
    T a(90);
    while (1) {
        T b(91);
        for (int i = 0; i < 2; i++) {
            T c(92 + i);
            if (k == 0)
                return 100;
            if (i == 1) {
                T d(94);
                if (k == 1)
                    return 101;
                break;
            }
        }
        if (k == 2) {
            T e(95);
            return 102;
        }
        break;
    }
    return 103;
}

static void break_continue_levels(void)
{
    printf("levels:");
    for (int i = 0; i < 3; i++) {
        T a(110 + i);
        int j = 0;
        while (j < 3) {
            T b(120 + j);
            j++;
            {
                T c(130 + j);
                if (j == 1)
                    continue;
                if (i == 1)
                    break;
            }
            printf(" body");
        }
        if (i == 2) {
            T d(140);
            continue;
        }
        printf(" |");
    }
    printf("\n");
}

static void loop_header_objects(void)
{
    printf("header:");
    for (T t(150); t.id < 152; t.id++)
        printf(" in%d", t.id);
    printf(" after\n");
}

static void goto_in_loop_body(void)
{
    printf("loop goto:");
    int i = 0;
    while (i < 2) {
        T a(160 + i);
        i++;
        if (i == 1)
            goto next;
        printf(" body");
    next:
        printf(" next");
    }
    printf("\n");
}

int main()
{
    forward_out_of_blocks(1);
    forward_out_of_blocks(2);
    forward_out_of_blocks(3);
    backward_into_outer();
    backward_in_same_block();
    forward_within_block();
    printf("= %d\n", goto_out_of_loops());
    switch_blocks(1);
    switch_blocks(2);
    switch_blocks(3);
    switch_blocks(4);
    for (int k = 0; k < 4; k++)
        printf(" = %d\n", return_from_depth(k));
    break_continue_levels();
    loop_header_objects();
    goto_in_loop_body();
    return 0;
}
