#define QVNOH
// Objects created before their class's constructor and destructor are
// defined out of the class: a global, an array of globals and a static
// member, constructed before main and destroyed after it in g++ order; a
// local and a member in a function compiled before those definitions.
extern "C" int printf(const char *, ...);

struct meter {
    meter();
    meter(int start);
    ~meter();
    int value;
    static meter spare;
};

meter first;
meter row[2] = { meter(5), meter(6) };
meter meter::spare(9);

struct gauge {
    meter inner;
    int scale;
};

int early(int k)
{
    meter m(k);
    gauge g;
    g.scale = 2;
    return m.value + g.inner.value * g.scale;
}

meter::meter() : value(1) { printf("meter() %d\n", value); }
meter::meter(int start) : value(start) { printf("meter(%d)\n", start); }
meter::~meter() { printf("~meter %d\n", value); }

int main()
{
    printf("main %d %d %d %d\n", first.value, row[0].value, row[1].value, meter::spare.value);
    meter local(3);
    printf("early %d\n", early(4));
    return 0;
}
