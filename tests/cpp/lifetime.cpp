#define QVNOH
// Construction and destruction order of objects without bases: locals,
// arrays, members (with member-initializer lists, const and reference
// members, arrays of members), generated constructors and destructors,
// out-of-class definitions, temporaries, copy initialisation, static locals and file-scope objects, and the
// destructors run at block ends, break, continue and return.
extern "C" int printf(const char *, ...);

struct Tr {
    int id;
    Tr(int n = 0) : id(n) { printf("Tr(%d)\n", id); }
    ~Tr() { printf("~Tr %d\n", id); }
    int get() const { return id; }
};

static int twice(const Tr &t) { return t.get() * 2; }

struct Holder {
    int a;
    Tr first;
    const int limit;
    int &ref;
    Tr second;
    double scale;
    // written out of declaration order: members are built in declaration order
    Holder(int x, int &r) : scale(x / 2.0), second(x + 1), limit(x * 10), ref(r), first(x), a(x * 2)
    {
        printf("Holder %d %d %g\n", a, limit, scale);
    }
    ~Holder() { printf("~Holder %d\n", a); }
};

struct Pair {
    Tr left, right;     // generated constructor and destructor
    int plain;
};

struct Many {
    Tr items[3];
    ~Many() { printf("~Many\n"); }
};

struct OnlyDestructor {
    int tag;
    ~OnlyDestructor() { printf("~OnlyDestructor %d\n", tag); }
};

// constructor and destructor defined out of the class
struct Outside {
    int x;
    Outside(int v);
    ~Outside();
    int get() const;
};
Outside::Outside(int v) : x(v) { printf("Outside(%d)\n", x); }
Outside::~Outside() { printf("~Outside %d\n", x); }
int Outside::get() const { return x; }

struct Point {
    int x, y;
    Point(int a) : x(a), y(a * a) {}
};

OnlyDestructor file_scope = { 42 };
Tr file_default;
// constants whose value bytes equal the stream-mark kinds 6, 7 and 8
Tr file_six(6), file_seven(7), file_eight(8);

static int early(int n)
{
    Tr outer(100);
    {
        Tr inner(200);
        if (n > 0) {
            Tr deep(300);
            return n;
        }
    }
    printf("after block\n");
    return 0;
}

static void loops()
{
    for (int i = 0; i < 4; i++) {
        Tr k(10 + i);
        if (i == 1)
            continue;
        if (i == 3) {
            Tr leaving(90);
            break;
        }
        printf("loop %d\n", i);
    }
    int v = 5;
    while (v < 12) {
        Tr w(v);
        v += 3;
        do {
            Tr inner(10 * v);
            if (v == 11)
                break;
        } while (0);
    }
    for (int k = 0; k < 2; k++) {
        static Tr once(50);
        Tr each(60 + k);
    }
}

int main()
{
    printf("main %d %d\n", file_scope.tag, file_default.id);
    int v = 5;
    {
        Holder h(3, v);
        h.ref = 9;
        printf("v %d\n", v);
    }
    {
        Pair p;
        p.left.id = 1;
        p.right.id = 2;
    }
    {
        Many m;
        for (int i = 0; i < 3; i++)
            m.items[i].id = i + 1;
    }
    {
        Tr arr[3];
        for (int i = 0; i < 3; i++)
            arr[i].id = 20 + i;
        Tr copy = 77;           // converting copy initialisation
        Point pt = 4;
        Point same = pt;        // member-wise copy
        printf("point %d %d %d\n", pt.x, pt.y, same.y);
    }
    {
        Outside a(5);
        Outside b = a.get() + 1;
        printf("outside %d\n", b.get());
    }
    // temporaries end with their full expression, newest first
    printf("temporary %d\n", Tr(4).get());
    printf("argument %d %d\n", twice(Tr(6)), twice(Tr(7)));
    {
        int x = Tr(14).get();
        Tr y(twice(Tr(15)));
        int z = twice(Tr(16)) + twice(Tr(18));
        printf("initialisers %d %d %d\n", x, y.get(), z);
    }
    printf("early %d\n", early(1));
    printf("early %d\n", early(0));
    loops();
    printf("end\n");
    return 0;
}
