/* qvvm.cpp - a listing module that only records its requests.
 *
 * Run by the library with the build request in argv: appends the mode, the
 * source length and the file name to "qvvm.log" in the install folder.
 */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    BUILD_DATA *bd = (BUILD_DATA *)argv;
    char log[300];
    FILE *fp;
    strcpy(log, QV_path());
    strcat(log, "qvvm.log");
    fp = fopen(log, "ab");
    if (fp) {
        fprintf(fp, "mode %d length %d file %s\n", bd->exp_flag, bd->srclen, bd->cppfile);
        fclose(fp);
    }
    return 0;
}
