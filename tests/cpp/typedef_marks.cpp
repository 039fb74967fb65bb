// bool and wchar_t named through typedefs: arrays, pointers, casts,
// overloads, templates and sizes behave as with the keywords.
#include <stdio.h>
#include <string.h>

typedef wchar_t W;
// A typedef of a typedef, so the type must still be wchar_t after two steps.
typedef W W2;
typedef const W *PCW;
typedef W *PW;
typedef bool B;

static int wide_len(const wchar_t *s)
{
    int n = 0;
    while (s[n])
        n++;
    return n;
}
static int sum_w(PCW s)
{
    int t = 0;
    for (; *s; s++)
        t += *s;
    return t;
}
// The four overloads tell wchar_t and bool from the unsigned integers that may share their size. A
// typedef that lost its identity would select another overload and print another name.
static const char *kind(wchar_t) { return "wchar_t"; }
static const char *kind(unsigned short) { return "unsigned short"; }
static const char *kind(bool) { return "bool"; }
static const char *kind(unsigned char) { return "unsigned char"; }

template <class T> struct Size { static const int value = sizeof(T); };
// Both arguments must deduce one T, so a call mixing W with wchar_t compiles only if they are the
// same type.
template <class T> const char *same(T, T) { return "same"; }

struct Holder {
    W text[6];
    B flags[3];
};

int main()
{
    W a[4] = {65, 66, 67, 0};
    W *p = a;
    W2 b[3] = {L'x', L'y', 0};
    PW q = b;
    wchar_t plain[5] = L"abcd";
    void *v = plain;
    B ba[3] = {true, false, true};
    B *bp = ba;
    printf("%d %d %d %d\n", wide_len(a), wide_len(p), wide_len(q), wide_len((PW)v));
    // The sums are 198 for 65, 66 and 67, then 241 for x and y, and 394 for abcd.
    printf("%d %d %d\n", sum_w(a), sum_w(b), sum_w((PCW)v));
    printf("%d %d %d %d\n", (int)sizeof(a), (int)sizeof(b), (int)sizeof(ba), (int)sizeof(Holder));
    printf("%s %s %s %s\n", kind(a[0]), kind(*q), kind(ba[1]), kind(*bp));
    printf("%d %d %s %s\n", Size<W>::value, Size<B>::value, same(a[0], plain[1]), same(p, plain + 0));
    Holder h;
    // Clears the elements that aren't assigned below, so hf[0] reads as false.
    memset(&h, 0, sizeof h);
    h.text[0] = a[1];
    h.flags[2] = ba[2];
    W *hp = h.text;
    B *hf = h.flags;
    printf("%d %d %d\n", hp[0], (int)hf[2], (int)(hf[0] == false));
    W c = 0x263A;
    W *pc = &c;
    wchar_t *pw = pc;
    // Both arrays decay to pointers, so arr[0] equals p, which also points at the start of a.
    PW arr[2] = {a, b};
    printf("%x %d %d\n", (unsigned)*pw, arr[1][0], (int)(arr[0] == p));
    return 0;
}
