/* hello.c - the sample program that qvdemo.exe compiles and runs in memory
 * through QV_cppRun. */
#include <stdio.h>

int main(int argc, char **argv)
{
    int i;
    printf("hello, world\n");
    for (i = 1; i < argc; i++)
        printf("argument %d: %s\n", i, argv[i]);
    return 0;
}
