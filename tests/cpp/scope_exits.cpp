/*
 * Prints a trace of object lifetimes, so the order and pairing of constructor and destructor calls
 * can be read from the output. Small tracer types write their id when built and when destroyed,
 * helper functions leave their scopes in different ways, and main runs the helpers in turn. An
 * object at a helper's outermost level dies after the last printf there, so its mark often follows
 * the newline and starts the next output line. Nothing is compared in the code: the ids and their
 * sequence are the result, so changing an id or a call order changes the output.
 */
#define QVNOH
// Destructor runs at every way out of a scope: goto forward and backward
// across blocks, switch jumps into and out of blocks, return from nested
// blocks and loops, break and continue in nested loops, objects of for
// headers and conditions (those of for too), temporaries of conditions,
// return values and arguments, range loops over arrays and over iterator
// classes (returned by value or by reference, pointers too, const and
// derived containers, temporary ranges, loop variables copied from the
// elements), and explicit destructor calls. Every construction and
// destruction is printed.
extern "C" int printf(const char *, ...);
extern "C" void *malloc(unsigned);
extern "C" void free(void *);

// Only the int constructor prints. The implicit copy constructor is silent, so a copied T shows up
// as a ~T without a matching T.
struct T {
    int id;
    T(int n) : id(n) { printf(" T%d", id); }
    ~T() { printf(" ~T%d", id); }
    int get() const { return id; }
};

// With k 1 the jump ends c and b but not a: T1 T2 T3 ~T3 ~T2 out ~T1. With k 2 it ends d and c
// only, and b lives on until its block closes after mid. With k 3 no jump is taken, yet the trace
// after the header equals that of k 2.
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

// The label stands outside b's block, so each jump destroys b before the next one is built: T20
// ~T20 T21 ~T21 T22 ~T22, while a stays alive throughout.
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
    // The jump goes back past this declaration in the same block, so the current b must end before
    // it is built again: T40 ~T40 T41 ~T41 T42, and ~T42 comes only at the function's end.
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
    // The jump is allowed because b is declared after the label, so no initialization is bypassed;
    // a is already alive and stays so.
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
            // At i 1 and j 1 the jump leaves both loop bodies, giving ~T71 ~T61 before found. The
            // earlier rounds have already ended their own objects.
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

// Value 1 breaks out of its block, ending b, and still prints after. Value 2 jumps past that text,
// ending d and then c. Value 3 falls through into the default block, which value 4 enters
// directly. The braces keep each case's objects out of reach of the later labels, since a switch
// may not jump past an initialization into its scope.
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

// The return value is fixed first, then the live objects end from the innermost outward. For k 1
// the second inner round holds four: ~T94 ~T93 ~T91 ~T90, then the caller prints 101. For k 2 the
// inner break has already ended d and c, so the return ends only ~T95 ~T91 ~T90.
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
            // The increment comes before the continue below, otherwise j would stay 0 and the loop
            // would not end. It also makes c's id use the new j: the first round builds T120 and
            // then T131.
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
            // This continue belongs to the for loop, so it ends d and a (~T140 ~T112) and skips
            // the bar that the rounds for i 0 and 1 print.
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
    // One object serves the whole loop and its id is the loop counter, so it is built as T150 but
    // destroyed as ~T152, before after is printed.
    for (T t(150); t.id < 152; t.id++)
        printf(" in%d", t.id);
    printf(" after\n");
}

static void goto_in_loop_body(void)
{
    printf("loop goto:");
    int i = 0;
    while (i < 2) {
        // The label lies inside the same block, so the forward jump destroys nothing: a ends once
        // per round, after next, whether or not body was printed.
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

static T make(int n) { return T(n); }

// A destructor's own locals end before its members, also at a return.
struct Owner {
    T m1, m2;
    int quick;
    Owner(int q) : m1(300), m2(301), quick(q) {}
    // For both values of quick the order is ~T302, then the members in reverse of their
    // declaration: ~T301 ~T300. The early return leaves only the body; the members are still
    // destroyed.
    ~Owner()
    {
        T local(302);
        if (quick) {
            printf(" quick");
            return;
        }
        printf(" slow");
    }
};

static void destructor_bodies(void)
{
    printf("owners:");
    { Owner a(1); }
    { Owner b(0); }
    printf("\n");
}
static int value_of(const T &t) { return t.get(); }
// The default argument is built anew at each call that omits it and lives until the caller's full
// expression ends, so with_default(1) yields 171 and ~T170 is printed after the call returns.
static int with_default(int k, const T &t = T(170)) { return k + t.get(); }

struct Flag {
    int id;
    Flag(int n) : id(n) { printf(" F%d", id); }
    ~Flag() { printf(" ~F%d", id); }
    operator int() const { return id; }
};
static Flag flag(int n) { return Flag(n); }

static void declaration_conditions(void)
{
    printf("declared:");
    int k = 3;
    if (int n = k * 2)
        printf(" n%d", n);
    // The condition's object also covers the else branch: F0 converts to 0, else0 can still read
    // it, and only then does ~F0 follow.
    if (Flag f = flag(0))
        printf(" never");
    else
        printf(" else%d", f.id);
    // A new w is built for each test and destroyed at the end of that round, also on continue and
    // break. Starting from 3, the rounds hold F3 (continue), F2 (prints w2) and F1 (break).
    while (Flag w = flag(k)) {
        k--;
        if (k == 2)
            continue;
        if (k == 0)
            break;
        printf(" w%d", w.id);
    }
    for (int i = 1; i < 3; i++)
        switch (Flag s = Flag(i)) {
        case 1:
            printf(" one");
            break;
        default:
            printf(" def%d", s.id);
        }
    /* A for condition's object lives through the body and the increment. */
    int m = 4, steps = 0;
    // The continue still runs the increment and the break does not: F4 continues, F3 prints g3, F2
    // breaks, leaving steps at 2.
    for (; Flag g = flag(m); steps++) {
        if (--m == 3)
            continue;
        if (m == 1)
            break;
        printf(" g%d", g.id);
    }
    for (int i = 0; int j = 2 - i; i++)
        printf(" j%d", j);
    // A condition that fails at once still builds and destroys its object, so F0 ~F0 appears
    // although the body never runs.
    for (m = 0; Flag z = flag(m);)
        printf(" never");
    printf(" steps%d\n", steps);
}

static int condition_temporaries(int n)
{
    printf("conditions %d:", n);
    int r = 0;
    // Unlike a declared condition object, a temporary ends with the condition itself, so ~T181 is
    // printed before then.
    if (value_of(T(180 + n)) > 180)
        printf(" then");
    else
        printf(" else");
    if (value_of(T(190)) == n)
        printf(" never");
    int i = 0;
    // The failing test builds a temporary too: T200, T201 and T202 each appear and vanish, though
    // the body runs only twice.
    while (value_of(T(200 + i)) < 202)
        i++;
    for (int j = 0; value_of(T(210 + j)) < 211; j++)
        printf(" for");
    int k = 0;
    do
        k++;
    while (value_of(T(220 + k)) < 222);
    switch (value_of(T(230 + n))) {
    case 231:
        r = 1;
        break;
    default:
        r = 2;
    }
    printf(" end\n");
    return r;
}

// A temporary of an operand that may not run exists only when it ran.
static void conditional_operands(int k)
{
    // For k 0, T400 is skipped and T401, T403, T404 run, then T(2) picks the cell: 1 404 404 009.
    // For k 1, T400, T402 and T404 run, then T(1) picks the cell: 1 402 404 090.
    printf("operands %d:", k);
    if (k > 0 && value_of(T(400)))
        printf(" and");
    int r = k > 0 || value_of(T(401)) > 2;
    int v = k ? value_of(T(402)) : value_of(T(403)) + 1;
    int w = 1 ? value_of(T(404)) : value_of(T(405));
    int cells[3] = { 0, 0, 0 };
    (k ? cells[value_of(T(1))] : cells[value_of(T(2))]) = 9;
    printf(" %d %d %d %d%d%d\n", r, v, w, cells[0], cells[1], cells[2]);
}

static int return_temporary(int n)
{
    printf("return:");
    T keep(240);
    if (n)
        return value_of(T(241)) + with_default(1);
    printf(" other");
    return value_of(make(242));
}

static void explicit_destructors(void)
{
    printf("explicit:");
    T *p = (T *)malloc(sizeof(T));
    T *q = (T *)malloc(sizeof(T));
    // No constructor runs on this storage, so the ids are set by hand for the destructors to
    // print. The explicit calls end the objects without releasing memory, and free releases it
    // without calling a destructor.
    p->id = 250;
    q->id = 251;
    p->~T();
    (*q).T::~T();
    free(q);
    free(p);
    typedef int I;
    I i = 3;
    I *ip = &i;
    printf(" %d", i);
    // For a scalar type such a call has no effect, which allows the same syntax for class and
    // non-class types.
    i.~I();
    ip->~I();
    printf("\n");
}

struct Iter {
    int *p;
    Iter(int *q) : p(q) { printf(" It"); }
    ~Iter() { printf(" ~It"); }
    bool operator!=(const Iter &o) const { return p != o.p; }
    Iter &operator++() { ++p; return *this; }
    int &operator*() { return *p; }
};
struct Nums {
    int v[4];
    Iter begin() { return Iter(v); }
    Iter end() { return Iter(v + 4); }
};
struct Counter {
    int n;
    Counter(int k) : n(k) {}
    bool operator!=(const Counter &o) const { return n != o.n; }
    Counter &operator++() { n++; return *this; }
    // Each dereference returns a new T by value, so a loop over a Span prints one T and one ~T per
    // element.
    T operator*() const { return T(n); }
};
struct Span {
    int lo, hi;
    Counter begin() const { return Counter(lo); }
    Counter end() const { return Counter(hi); }
};

// The loop's hidden begin and end iterators must end on either exit, after inner and before guard.
// With elements 1, 11, 21, 31 and w 11 the return gives ~T11 ~It ~It ~T290. With w 99 the goto
// fires at 31, so the iterators end before out and the result is -1.
static int leave_iterator_loop(Nums &ns, int w)
{
    T guard(290);
    for (int x : ns) {
        T inner(x);
        if (x == w)
            return x;
        if (x > 25)
            goto out;
    }
    printf(" none");
out:
    printf(" out");
    return -1;
}

static void iterator_loops(void)
{
    Nums ns;
    for (int i = 0; i < 4; i++)
        ns.v[i] = i * 10;
    printf("iterators:");
    for (int x : ns)
        printf(" %d", x);
    for (int &x : ns)
        x += 1;
    for (int x : ns) {
        if (x == 21)
            continue;
        printf(" %d", x);
        if (x == 31)
            break;
    }
    printf(" = %d", leave_iterator_loop(ns, 11));
    printf(" = %d", leave_iterator_loop(ns, 99));
    Span sp = { 3, 6 };
    for (T t : sp)
        printf(" v%d", t.id);
    printf("\n");
}

static void range_loops(void)
{
    printf("range:");
    T arr[4] = { T(280), T(281), T(282), T(283) };
    // The loop variable is a silent copy, so only its ~T is seen in each round, also on continue
    // and break. The array's own elements end at the function's close, from T283 back to T280.
    for (T t : arr) {
        if (t.id == 281)
            continue;
        if (t.id == 283)
            break;
        printf(" v%d", t.id);
    }
    for (T &t : arr)
        printf(" r%d", t.id);
    printf("\n");
}

// Containers whose begin() and end() return references, pointers by
// reference, const overloads, members of a base, temporaries.
struct Kept {
    int id;
    Kept(int n = 0) : id(n) {}
    // A copy adds 1000 to the id, which separates it from its source in the trace: copying 1
    // prints K1, and the copy ends as ~K1001.
    Kept(const Kept &o) : id(o.id + 1000) { printf(" K%d", o.id); }
    ~Kept() { printf(" ~K%d", id); }
};
struct KeptIter {
    Kept *p;
    KeptIter(Kept *q) : p(q) {}
    KeptIter(const KeptIter &o) : p(o.p) { printf(" It="); }
    ~KeptIter() { printf(" ~It="); }
    bool operator!=(const KeptIter &o) const { return p != o.p; }
    KeptIter &operator++() { ++p; return *this; }
    Kept &operator*() const { return *p; }
};
struct Shelf {
    Kept k[3];
    KeptIter first, last;
    Shelf() : first(k), last(k + 3)
    {
        for (int i = 0; i < 3; i++)
            k[i].id = i + 1;
    }
    // The range loop copies the iterator behind this reference, printing It=, and advances the
    // copy. Hence first keeps pointing at k[0] and a second loop starts from the beginning again.
    KeptIter &begin() { return first; }
    KeptIter &end() { return last; }
};
struct PointerRefs {
    int v[3];
    int *b, *e;
    PointerRefs() : b(v), e(v + 3) { v[0] = 7; v[1] = 8; v[2] = 9; }
    int *&begin() { return b; }
    int *&end() { return e; }
};
struct TwoWays {
    int v[2];
    int *begin() { printf(" mutable"); return v; }
    int *end() { return v + 2; }
    const int *begin() const { printf(" const"); return v; }
    const int *end() const { return v + 2; }
};
struct NumsBelow : Nums {};
struct PointersBelow : TwoWays { int extra; };
struct Made {
    int v[2];
    Made(int a) { v[0] = a; v[1] = a + 1; printf(" Made"); }
    ~Made() { printf(" ~Made"); }
    int *begin() { return v; }
    int *end() { return v + 2; }
};
static Made made_of(int a) { return Made(a); }

static void container_loops(void)
{
    printf("containers:");
    Shelf s;
    for (Kept k : s)
        printf(" v%d", k.id);
    for (const Kept &k : s)
        printf(" r%d", k.id);
    printf("\n  ");
    PointerRefs pr;
    for (int &x : pr)
        x *= 2;
    for (int x : pr)
        printf(" %d", x);
    TwoWays tw = { { 4, 5 } };
    const TwoWays &ctw = tw;
    for (int x : ctw)
        printf(" %d", x);
    for (int x : tw)
        printf(" %d", x);
    NumsBelow nb;
    for (int i = 0; i < 4; i++)
        nb.v[i] = 50 + i;
    for (int x : nb)
        printf(" %d", x);
    PointersBelow pb;
    pb.v[0] = 60;
    pb.v[1] = 61;
    const PointersBelow &cpb = pb;
    for (int x : cpb)
        printf(" %d", x);
    // The temporary container lives until the loop ends, so ~Made follows 70 and 71 rather than
    // preceding them.
    for (int x : made_of(70))
        printf(" %d", x);
    printf(" after\n");
}

// Backward gotos to a label before an object of the same block, from a
// case block and a range loop, past array elements.
struct Pair2 {
    int v[2];
    int *begin() { return v; }
    int *end() { return v + 2; }
};
// Going back to top ends every object built since, including a and both array elements in reverse.
// For k 1 the first jump prints ~T30 ~T20 ~T10 ~T0, and the next round starts with T1. For k 2 the
// jump comes from the range loop at x 2, twice, until round is 2.
static int jumps_from_depth(int k)
{
    int round = 0;
top:
    T a(round);
    {
        T arr[2] = { T(10 + round), T(20 + round) };
        switch (k) {
        case 1: {
            T s(30);
            if (round < 1) {
                round++;
                goto top;
            }
            goto done;
        }
        default:
            break;
        }
        Pair2 b = { { 1, 2 } };
        for (int x : b) {
            T in(40 + x);
            if (x == 2 && round < 2) {
                round++;
                goto top;
            }
        }
    }
done:
    printf(" done");
    return round;
}

// These are initialized in the order written, before main uses them, and the two T objects are
// destroyed after main returns. In file_built the argument's temporary outlives the construction:
// T264 T265 ~T264.
T file_made = make(260);
int file_value = value_of(T(261));
T file_built = T(value_of(T(264)) + 1);

static int static_initialisers(int n)
{
    // The static initializers run in the first call only, so once stays 263 whatever n is later.
    // The calls return 263 + 266 + 268 + 10 + 200 = 1007 for n 1 and 263 + 266 + 269 + 20 + 300 =
    // 1118 for n 2.
    static int once = value_of(T(262 + n));
    static T kept = make(value_of(T(266)));
    T local = make(value_of(T(267 + n)));
    int step = n;
    T again = make(step++);     // the increment runs once
    return once + kept.id + local.id + again.id * 10 + step * 100;
}

int main()
{
    printf("file %d %d %d\n", file_made.id, file_value, file_built.id);
    // The argument is evaluated before printf writes, so the trace of the call precedes the word
    // statics; the results printed after an equals sign below follow their traces in the same way.
    printf("statics %d", static_initialisers(1));
    printf(" %d\n", static_initialisers(2));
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
    declaration_conditions();
    destructor_bodies();
    printf(" = %d\n", condition_temporaries(1));
    printf(" = %d\n", condition_temporaries(2));
    conditional_operands(0);
    conditional_operands(1);
    printf(" = %d\n", return_temporary(1));
    printf(" = %d\n", return_temporary(0));
    explicit_destructors();
    range_loops();
    iterator_loops();
    container_loops();
    printf(" = %d\n", jumps_from_depth(1));
    printf(" = %d\n", jumps_from_depth(2));
    return 0;
}
