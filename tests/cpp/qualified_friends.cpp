#define QVNOH
// Friends named through their class or namespace: a member function of
// another class (with its other overloads), its constructor and
// destructor, a member of a nested class, a function of a namespace and
// members of a class in a namespace (whose constructor and destructor are
// defined through the namespace), a global function written with `::`, and
// unqualified friends whose result types are qualified;
// each reads private data, calls private members and creates objects whose
// constructor is private.
extern "C" int printf(const char *, ...);

class vault;
struct teller {
    teller();
    ~teller();
    int peek(const vault &v);
    int peek(const vault &v, int extra);
    void deposit(vault &v, int amount);
};
struct bank {
    struct branch {
        int audit(const vault &v);
    };
};
namespace ledger {
int total(const vault &v);
struct book {
    book();
    ~book();
    int line(const vault &v);
};
}
int inspect(const vault &v);
namespace ledger {
struct entry {
    int amount;
};
}

class vault {
    int money;
    static int opened;
    vault(int m) : money(m) { opened++; }
    int fee() const { return money / 10; }
    friend int teller::peek(const vault &v);
    friend int teller::peek(const vault &v, int extra);
    friend void teller::deposit(vault &v, int amount);
    friend teller::teller();
    friend teller::~teller();
    friend int bank::branch::audit(const vault &v);
    friend int ledger::total(const vault &v);
    friend int ledger::book::line(const vault &v);
    friend ledger::book::~book();
    friend int ::inspect(const vault &v);
    /* qualified result types, unqualified friends */
    friend ledger::entry record(const vault &v);
    friend ledger::entry *latest(const vault &v);
public:
    static vault *shared;
    int shown() const { return money; }
    static int count() { return opened; }
};
int vault::opened = 0;
vault *vault::shared = 0;

teller::teller()
{
    static vault first(100);
    vault::shared = &first;
    printf("teller opens %d (%d)\n", first.money, vault::opened);
}
teller::~teller() { printf("teller closes %d fee %d\n", vault::shared->money, vault::shared->fee()); }
int teller::peek(const vault &v) { return v.money; }
int teller::peek(const vault &v, int extra) { return v.money + extra + v.fee(); }
void teller::deposit(vault &v, int amount)
{
    vault slip(amount);
    v.money += slip.money;
}
int bank::branch::audit(const vault &v) { return v.money * 2; }
int ledger::total(const vault &v) { return v.money + vault::opened; }
int ledger::book::line(const vault &v) { return v.fee() + 1; }
ledger::book::book() { printf("book opens\n"); }
ledger::book::~book() { printf("book closes %d\n", vault::shared->money); }
int inspect(const vault &v) { return v.money - 1; }
ledger::entry record(const vault &v)
{
    ledger::entry e;
    e.amount = v.money + v.fee();
    return e;
}
ledger::entry *latest(const vault &v)
{
    static ledger::entry last;
    last.amount = v.money * 3;
    return &last;
}

int main()
{
    {
        teller t;
        vault &v = *vault::shared;
        printf("peek %d %d\n", t.peek(v), t.peek(v, 5));
        t.deposit(v, 40);
        printf("after deposit %d opened %d\n", v.shown(), vault::count());
        bank::branch b;
        ledger::book k;
        printf("audit %d total %d line %d inspect %d\n", b.audit(v), ledger::total(v), k.line(v),
               inspect(v));
        printf("record %d latest %d\n", record(v).amount, latest(v)->amount);
    }
    printf("sizes %d\n", (int)sizeof(vault));
    return 0;
}
