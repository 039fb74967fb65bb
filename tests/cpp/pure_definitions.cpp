#define QVNOH
// Pure virtual functions that have a definition: called by qualification
// from an overrider, and a pure destructor run after the derived one, for
// an object on the stack and one deleted through a base pointer.
extern "C" int printf(const char *, ...);

struct shape {
    virtual int area() const = 0;
    virtual ~shape() = 0;
};
int shape::area() const { return 100; }
shape::~shape() { printf("shape gone\n"); }

struct square : shape {
    int side;
    square(int s) : side(s) {}
    int area() const { return side * side + shape::area(); }
    ~square() { printf("square %d gone\n", side); }
};

int total(const shape &s) { return s.area(); }

int main()
{
    {
        square a(3);
        printf("area %d %d\n", a.area(), total(a));
    }
    shape *p = new square(5);
    printf("through base %d\n", p->area());
    delete p;
    return 0;
}
