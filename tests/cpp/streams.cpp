// cout and cin of <iostream>: every inserter and extractor kind, the
// manipulators (the standard ones and a program's own, inserted, called and
// through a pointer), width, fill and precision, a class's own inserter, the
// order of cout and printf on one stream, cerr and clog. Reads streams.in
// from standard input: a line, then values of each kind, a scanf in between,
// then numbers up to the end of the input.
#include <iostream>
#include <stdio.h>

// Holds the line of the earliest failed CHECK and stays 0 while none has failed; main prints it
// and returns it as the exit status.
static int first_failure;
#define CHECK(c) do { if (!(c) && !first_failure) first_failure = __LINE__; } while (0)

struct point { int x, y; };

std::ostream &operator<<(std::ostream &os, const point &p)
{
    return os << '(' << p.x << ", " << p.y << ')';
}

static std::ostream &arrow(std::ostream &os)
{
    // The signature matches what the stream's inserter for manipulators takes, so "<< arrow" calls
    // this function with the stream.
    return os << "-> ";
}

static void inserters()
{
    int i = -42;
    unsigned u = 4000000000u;
    long long ll = -1234567890123LL;
    unsigned long long ull = 18000000000000000000ULL;
    short s = -7;
    unsigned short us = 65535;
    long l = 123456L;
    char c = 'q';
    signed char sc = 'r';
    unsigned char uc = 's';
    bool t = true, f = false;
    float fl = 0.1f;
    double d = 2.5, third = 1.0 / 3, big = 1e20, tiny = 1.5e-5;
    const char *text = "text";
    std::cout << i << ' ' << u << ' ' << ll << ' ' << ull << std::endl;
    std::cout << s << ' ' << us << ' ' << l << ' ' << c << sc << uc << ' ' << t << f << "\n";
    // The default precision of 6 significant digits shapes this line: third prints as 0.333333,
    // big as 1e+20, tiny as 1.5e-05, and negative zero keeps its sign as -0.
    std::cout << fl << ' ' << d << ' ' << third << ' ' << big << ' ' << tiny << ' ' << -0.0 << '\n';
    std::cout << text << ' ' << "literal" << ' ' << (const void *)0 << std::endl;
    // Adding 1 promotes 'a' to int, so the last item prints as a number, 98 in ASCII, not as a
    // letter.
    std::cout << i + 2 << ' ' << d * 2 << ' ' << (c == 'q') << ' ' << 7 / 2 << ' ' << 'a' + 1 << '\n';
    point p = { 3, -4 };
    std::cout << "point " << p << ' ' << arrow << "done" << std::endl;
    std::endl(std::cout << "called as a function");
    // endl is a template, and the pointer's declared type selects the instance for char streams.
    std::ostream &(*manipulator)(std::ostream &) = std::endl;
    std::cout << "through a pointer" << manipulator;
    std::ostream &o = std::cout;
    o << "through a reference " << 5 << std::endl;
    std::cout.put('P').put('\n');
    std::cout.write("written\n", 8);
    std::cout << "flushed" << std::flush << std::ends << '\n';
}

static void formats()
{
    using namespace std;
    cout << hex << 255 << ' ' << showbase << 255 << ' ' << uppercase << 255 << nouppercase << noshowbase
         << ' ' << oct << 8 << ' ' << dec << 8 << endl;
    cout << boolalpha << true << ' ' << false << noboolalpha << ' ' << true << endl;
    cout << showpos << 5 << ' ' << 0 << noshowpos << ' ' << 5 << endl;
    // A width lasts for one formatted insertion and then drops back to 0, so 42 is padded to six
    // columns and the bar after it is not.
    cout.width(6);
    cout << 42 << '|';
    cout.width(6);
    // Unlike the width, the fill stays set: 42 becomes "42****" under left, and 7 becomes "***7"
    // once right is restored.
    cout.fill('*');
    cout << left << 42 << '|' << right;
    cout.width(4);
    cout << 7 << '|' << endl;
    // The insertion of 7 used up the width, so this reads 0; the fill call below returns the '*'
    // it replaces.
    int oldWidth = (int)cout.width();
    char oldFill = cout.fill(' ');
    cout << oldWidth << ' ' << oldFill << endl;
    cout << 3.14159265 << ' ';
    // The setter returns the old precision, 6. With 3, the same number gives 3.14 by default and
    // 3.142 under fixed, where digits count after the point.
    int oldPrecision = (int)cout.precision(3);
    cout << 3.14159265 << ' ' << oldPrecision << ' ' << fixed << 3.14159265 << ' ' << scientific << 31415.9
         << defaultfloat << ' ' << 2.0 << endl;
    // Restores the default, which the doubles printed later in extractors rely on; showpoint then
    // gives 2.00000.
    cout.precision(6);
    cout << showpoint << 2.0 << noshowpoint << ' ' << 2.0 << endl;
    CHECK(cout.good() && !cout.fail() && cout);
}

static void interleaved()
{
    // The mixed order holds because cout and stdout are synchronized by default, and nothing here
    // turns that off.
    printf("printf 1, ");
    std::cout << "cout 2, ";
    printf("printf %d, ", 3);
    std::cout << "cout " << 4 << std::endl;
    for (int i = 0; i < 3; i++) {
        std::cout << i;
        printf("[%d]", i * i);
    }
    std::cout << '\n';
    puts("puts line");
    std::cout << "after puts" << std::endl;
    fputs("fputs, ", stdout);
    putchar('c');
    std::cout << " cout last\n";
    fflush(stdout);
    // Standard error, unbuffered, after everything before it was flushed.
    std::cerr << "cerr " << 1 << std::endl;
    std::clog << "clog " << 2.5 << '\n';
    fprintf(stderr, "fprintf stderr\n");
    std::cerr << "cerr again" << std::endl;
}

static void extractors()
{
    using namespace std;
    char line[80];
    cin.getline(line, sizeof line);
    cout << "line [" << line << "]" << endl;
    int i = 0;
    unsigned u = 0;
    long long ll = 0;
    double d = 0;
    char c = 0;
    char word[32];
    cin >> i >> u >> ll >> d >> c >> word;
    CHECK(cin.good());
    cout << i << ' ' << u << ' ' << ll << ' ' << d << ' ' << c << ' ' << word << endl;
    unsigned long long ull = 0;
    short s = 0;
    float f = 0;
    bool b = false;
    cin >> ull >> s >> f >> b;
    cout << ull << ' ' << s << ' ' << f << ' ' << b << endl;
    int fromScanf = 0;
    // Continues where cin stopped, which needs the default synchronization of cin with stdin.
    int n = scanf("%d", &fromScanf);
    cout << "scanf " << n << ' ' << fromScanf << endl;
    // The base flag persists, so dec must follow or the numbers summed below would be read as
    // hexadecimal.
    cin >> hex >> i >> dec;
    cout << "hex in " << i << endl;
    // peek leaves the delimiter in the stream; ws then skips it, because the unformatted get below
    // would return whitespace.
    int peeked = cin.peek();
    cin >> ws;
    char got = 0;
    cin.get(got);
    cout << "peek " << (peeked == ' ' || peeked == '\n') << " get " << got << endl;
    cin.ignore(4);
    int sum = 0, count = 0, v;
    // Ends on the first failed extraction. The check after it also demands eof, so a stop at a
    // malformed number is reported.
    while (cin >> v) {
        sum += v;
        count++;
    }
    CHECK(cin.eof() && cin.fail() && !cin);
    cout << "sum " << sum << " of " << count << ' ' << cin.eof() << endl;
    // Clearing resets only the state flags; the input is still at its end, so the next extraction
    // fails again.
    cin.clear();
    CHECK(cin.good());
    int more = 9;
    cin >> more;
    CHECK(!cin);
    cout << "at the end " << (bool)cin << endl;
}

int main()
{
    inserters();
    formats();
    interleaved();
    // Goes last because it reads standard input to its end and uses the default formatting that
    // formats puts back.
    extractors();
    printf("first failure %d\n", first_failure);
    return first_failure;
}
