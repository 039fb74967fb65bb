/*
 * Evaluates expressions on small value structs and prints one or more results per step, with no
 * check of its own: main returns 0 whatever was printed, so the output has to be compared to
 * notice a change. The vec, counter and bits objects are modified along the way, and later lines
 * depend on the values left by earlier ones. Operators that change an object return a reference to
 * it so that calls can be chained, while the arithmetic ones build a new value.
 */
#define QVNOH
// Operator functions on class operands: member and non-member binary and
// unary operators, compound assignment, assignment, subscript, call and
// member access through an object, both forms of ++ and --, references and
// class values as results, and conversion functions at stores, arguments
// and built-in operators.
extern "C" int printf(const char *, ...);

struct vec {
    int x, y;
    vec operator+(const vec &o) const { vec r = { x + o.x, y + o.y }; return r; }
    vec operator-(vec o) const { vec r = { x - o.x, y - o.y }; return r; }
    vec operator*(int k) const { vec r = { x * k, y * k }; return r; }
    vec operator-() const { vec r = { -x, -y }; return r; }
    bool operator==(const vec &o) const { return x == o.x && y == o.y; }
    // Defined through operator==, so the two comparisons cannot disagree.
    bool operator!=(const vec &o) const { return !(*this == o); }
    vec &operator+=(const vec &o) { x += o.x; y += o.y; return *this; }
    vec &operator*=(int k) { x *= k; y *= k; return *this; }
    // Any index other than 0 yields y. The result is a copy, so an element cannot be assigned
    // through it.
    int operator[](int i) const { return i == 0 ? x : y; }
    int operator()(int a, int b) const { return x * a + y * b; }
    bool operator!() const { return x == 0 && y == 0; }
};

// Non-member operators.
int operator%(const vec &a, const vec &b) { return a.x * b.x + a.y * b.y; }
// Orders by squared length, using the dot product above: for a = {32, 64} and b = {10, 20} it
// compares 5120 with 500. Vectors of equal length are not less than each other in either
// direction.
bool operator<(const vec &a, const vec &b) { return a % a < b % b; }
vec operator~(vec a) { vec r = { a.y, a.x }; return r; }
// Needed for an int on the left, where a member of vec cannot be the operator; the member
// operator* covers the other order.
vec operator*(int k, const vec &v) { vec r = { k * v.x, k * v.y }; return r; }
enum level { low = 1, high = 5 };

struct out { int n; };
out &operator<<(out &o, int v) { printf("[%d]", v); o.n++; return o; }

struct counter {
    int n;
    counter &operator++() { n += 1; return *this; }
    // The unused int parameter only marks the postfix form. It steps by 10 against 1 for the
    // prefix form, so the two cannot be confused in the output.
    counter operator++(int) { counter old = *this; n += 10; return old; }
    counter &operator--() { n -= 1; return *this; }
    counter operator--(int) { counter old = *this; n -= 10; return old; }
};

struct cell {
    int v[4];
    // The mask keeps the index within 0 to 3, so m[7] reads v[3]. The reference result is what
    // allows m[2] = 30 and m[1] += 5.
    int &operator[](int i) { return v[i & 3]; }
};

struct inner { int a; int twice() const { return a * 2; } };
// Holds a bare pointer and does not own it: the target must outlive the handle. Being const
// restricts only the pointer, so the inner object can be changed through a const handle.
struct handle {
    inner *target;
    // The compiler applies the built-in -> to the returned pointer, so h->a reads target->a.
    inner *operator->() const { return target; }
    inner &operator*() const { return *target; }
};

struct money {
    int cents;
    operator int() const { return cents; }
};

struct flag {
    int on;
    operator bool() const { return on != 0; }
};

struct bits {
    unsigned v;
    bits operator|(bits o) const { bits r = { v | o.v }; return r; }
    bits operator&(bits o) const { bits r = { v & o.v }; return r; }
    bits operator^(bits o) const { bits r = { v ^ o.v }; return r; }
    bits operator<<(int n) const { bits r = { v << n }; return r; }
    bits operator>>(int n) const { bits r = { v >> n }; return r; }
    bits &operator|=(bits o) { v |= o.v; return *this; }
    bits &operator<<=(int n) { v <<= n; return *this; }
};

static int takes_int(int v) { return v + 1; }
static vec make(int v) { vec r = { v, v * 10 }; return r; }

int main()
{
    vec a = { 1, 2 }, b = { 10, 20 };
    vec c = a + b;
    printf("add %d %d\n", c.x, c.y);
    vec d = b - a;
    printf("sub %d %d\n", d.x, d.y);
    vec e = a * 3;
    printf("mul %d %d\n", e.x, e.y);
    vec f = -a;
    printf("neg %d %d\n", f.x, f.y);
    printf("eq %d %d ne %d\n", (int)(a == a), (int)(a == b), (int)(a != b));
    a += b;
    printf("addequ %d %d\n", a.x, a.y);
    (a *= 2) += b;
    printf("chain %d %d\n", a.x, a.y);
    printf("index %d %d\n", b[0], b[1]);
    printf("call %d\n", b(2, 3));
    vec zero = { 0, 0 };
    printf("not %d %d\n", (int)!zero, (int)!b);
    // The dot product is 32 * 10 + 64 * 20 = 1600, since a was changed by the two statements with
    // compound assignment.
    printf("dot %d less %d %d\n", a % b, (int)(a < b), (int)(b < a));
    vec s = ~b;
    printf("swap %d %d\n", s.x, s.y);
    // (42, 84) + (-22, -44) * 2 gives (-2, -4).
    vec g = (a + b) + (b - a) * 2;
    printf("nested %d %d\n", g.x, g.y);
    vec made = make(1) + make(2);
    printf("calls as operands %d %d\n", made.x, made.y);
    vec t = 3 * b;
    int three = 3;
    vec u = three * ~b;
    printf("left int %d %d %d %d\n", t.x, t.y, u.x, u.y);
    level lv = high;
    // No operator function accepts a level, so the built-in ones work on the promoted value: 5 * 2
    // + 1 = 11.
    printf("enum %d %d\n", lv * 2 + low, (int)(lv < 3));

    counter k = { 5 };
    counter before = k++;
    printf("post++ %d %d\n", before.n, k.n);
    ++k;
    // Works on k twice because the prefix form returns a reference; k goes from 16 to 18.
    ++ ++k;
    printf("pre++ %d\n", k.n);
    // before receives 18 and k drops to 8.
    before = k--;
    printf("post-- %d %d\n", before.n, k.n);
    --k;
    printf("pre-- %d\n", k.n);

    cell m = { { 1, 2, 3, 4 } };
    m[2] = 30;
    m[1] += 5;
    printf("cell %d %d %d %d\n", m[0], m[1], m[2], m[7]);

    inner in = { 21 };
    handle h = { &in };
    printf("arrow %d %d\n", h->a, h->twice());
    h->a = 4;
    (*h).a += 1;
    printf("star %d %d\n", in.a, (*h).twice());

    money price = { 250 };
    int cents = price;
    // The conversion function supplies the int for a store, a parameter and a built-in
    // subtraction: 250, 251 and 750.
    printf("conv %d %d %d\n", cents, takes_int(price), 1000 - price);
    int total = 0;
    total = price;
    total += price;
    printf("conv store %d\n", total);
    printf("conv left %d %d %d\n", price + 1, (int)(price < 300), price * 2 + price);

    flag yes = { 1 }, no = { 0 };
    // The condition converts through operator bool; !no below does the same before the built-in
    // negation.
    if (yes)
        printf("flag yes\n");
    if (!no)
        printf("flag no\n");

    out o = { 0 };
    o << 1 << 2 << 3;
    printf(" chained %d\n", o.n);

    bits p = { 0x0F }, q = { 0x3C };
    // 0x0F | 0x3C is 0x3F, shifted to 0x7E.
    bits r = (p | q) << 1;
    printf("bits %x %x %x %x\n", r.v, (p & q).v, (p ^ q).v, (q >> 2).v);
    p |= q;
    // p is 0x3F after the line above and becomes 0x3F0.
    p <<= 4;
    printf("bits2 %x\n", p.v);
    return 0;
}
