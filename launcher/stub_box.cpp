// The error box of the launchers and the self-contained stub, and the name
// and the read of a stub's own file. With the environment variable QV_STUB_BOX_TO_STDERR
// set to "1" a box's caption and text go to standard error instead of a
// window, so that tests can read them without a display.
#include "launcher/stub_box.h"
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"

#define QV_BOX_VARIABLE      "QV_STUB_BOX_TO_STDERR"

void stub_show_box(const char *text)
{
    char flag[4];
    DWORD n = GetEnvironmentVariableA(QV_BOX_VARIABLE, flag, sizeof flag);
    if (n == 1 && flag[0] == '1') {
        char line[600];
        int len = snprintf(line, sizeof line, "%s: %s\n", QV_TITLE, text);
        if (len < 0 || len >= (int)sizeof line)
            len = (int)sizeof line - 1;
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, (DWORD)len, &written, NULL);
        return;
    }
    MessageBoxA(NULL, text, QV_TITLE, MB_OK | MB_ICONERROR);
}

// The whole file in a buffer from malloc and its size; NULL when it cannot be
// opened, measured or read, or when no buffer of its size can be had.
char *stub_read_file(const char *path, int *size)
{
    FILE *fp = fopen(path, "rb");
    if (!fp)
        return NULL;
    char *buf = NULL;
    long len = -1;
    if (fseek(fp, 0, SEEK_END) == 0)
        len = ftell(fp);
    if (len > 0 && len < INT_MAX && fseek(fp, 0, SEEK_SET) == 0) {
        buf = (char *)malloc((size_t)len);
        if (buf && fread(buf, 1, (size_t)len, fp) != (size_t)len) {
            free(buf);
            buf = NULL;
        }
    }
    fclose(fp);
    *size = (int)len;
    return buf;
}

bool stub_own_path(char own[MAX_PATH])
{
    DWORD n = GetModuleFileNameA(NULL, own, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    if (n > 4 && _stricmp(own + n - 4, ".exe") != 0) {
        if (n + 4 >= MAX_PATH)
            return false;
        memcpy(own + n, ".exe", 5);
    }
    return true;
}
