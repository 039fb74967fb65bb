// Stands in for qv.exe in tests of the memory report: records the command
// line it was started with in "viewer-started.txt" beside itself.
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    char *slash = strrchr(path, '\\');
    if (n == 0 || n >= sizeof path || !slash || (size_t)(slash + 1 - path) + 20 >= sizeof path)
        return 1;
    strcpy(slash + 1, "viewer-started.txt");
    FILE *fp = fopen(path, "wb");
    if (!fp)
        return 1;
    fputs(GetCommandLineA(), fp);
    fclose(fp);
    return 0;
}
