// Calls leaf.dll through a DLL import block and prints its text. A second
// block names the same DLL again, a third the system DLL whose function tells
// whether leaf.dll is loaded while the program runs. Exit code 0 when every
// check holds, else the line of the first one that failed.
#define QVNOH
extern "C" int printf(const char *, ...);

#pragma lib("leaf.dll")
extern "C" { const char *get_a_str(void); }

#pragma lib("kernel32.dll")
extern "C" { void *stdcall GetModuleHandleA(const char *name); }

#pragma lib("LEAF.DLL")
extern "C" { const char *get_a_str(void); }

static const char *(*kept)(void) = get_a_str;

#define CHECK(c) if (!(c)) return __LINE__

int main()
{
    const char *text = get_a_str();
    CHECK(text != 0);
    CHECK(get_a_str() == text);
    CHECK(kept == get_a_str);
    CHECK(GetModuleHandleA("leaf.dll") != 0);
    int n = 0;
    while (text[n])
        n++;
    CHECK(n == 66);
    printf("%s\n", text);
    return 0;
}
