// wood.cpp - reaches leaf.dll at run time: LoadLibrary, GetProcAddress,
// a call of its get_a_str and FreeLibrary.
#include <stdio.h>
#include <windows.h>

typedef const char *(*get_text_fn)(void);

int main()
{
    HMODULE leaf = LoadLibraryA("leaf.dll");
    if (!leaf) {
        printf("leaf.dll cannot be loaded (error %lu)\n", GetLastError());
        return 1;
    }
    get_text_fn get_a_str = (get_text_fn)GetProcAddress(leaf, "get_a_str");
    if (!get_a_str) {
        printf("leaf.dll has no get_a_str\n");
        FreeLibrary(leaf);
        return 1;
    }
    printf("%s\n", get_a_str());
    FreeLibrary(leaf);
    return 0;
}
