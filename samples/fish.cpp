// fish.cpp - reaches leaf.dll through a DLL import block: the library loads
// the DLL when the program starts and binds get_a_str by name.
#include <stdio.h>

#pragma lib("leaf.dll")
extern "C" {
const char *get_a_str(void);
}

int main()
{
    printf("%s\n", get_a_str());
    return 0;
}
