// qvdemo.exe: a host program that loads qvapi.dll and leaf.dll from its own
// folder at run time, shows the library's banner and install folder, runs a
// compression round trip through the library, prints the text of leaf.dll,
// and then compiles and runs a C program in memory with QV_cppRun: the
// sample "samples\hello.c" of the install folder, or the source named on
// the command line (its further arguments go to the program).
//
//   qvdemo [source file [arguments]]
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

typedef const char *(*text_fn)(void);
typedef int (*codec_fn)(char **, const void *, int);
typedef int (*run_fn)(const char *, int, int, char **);

static HMODULE load_beside_me(const char *name)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    if (n == 0 || n >= sizeof path) return NULL;
    char *slash = strrchr(path, '\\');
    if (!slash || (size_t)(slash + 1 - path) + strlen(name) >= sizeof path) return NULL;
    strcpy(slash + 1, name);
    return LoadLibraryA(path);
}

int main(int argc, char **argv)
{
    HMODULE api = load_beside_me("qvapi.dll");
    if (!api) { fprintf(stderr, "qvdemo: cannot load qvapi.dll\n"); return 1; }
    text_fn author = (text_fn)GetProcAddress(api, "QV_author");
    text_fn path = (text_fn)GetProcAddress(api, "QV_path");
    codec_fn compress = (codec_fn)GetProcAddress(api, "QV_compress");
    codec_fn uncompress = (codec_fn)GetProcAddress(api, "QV_uncompress");
    run_fn run = (run_fn)GetProcAddress(api, "QV_cppRun");
    if (!author || !path || !compress || !uncompress || !run) {
        fprintf(stderr, "qvdemo: qvapi.dll lacks an export\n");
        return 1;
    }
    printf("%s\n", author());
    printf("install folder: %s\n", path());

    static const char sample[] = "QV compresses this line, QV compresses this line, QV compresses this line.";
    char *packed = NULL, *unpacked = NULL;
    int plen = compress(&packed, sample, (int)sizeof sample);
    int ulen = plen > 0 ? uncompress(&unpacked, packed, plen) : 0;
    int same = ulen == (int)sizeof sample && memcmp(unpacked, sample, sizeof sample) == 0;
    printf("gzip round trip: %d bytes -> %d -> %d (%s)\n", (int)sizeof sample, plen, ulen, same ? "same" : "DIFFERENT");
    free(packed);
    free(unpacked);

    HMODULE leaf = load_beside_me("leaf.dll");
    text_fn get_a_str = leaf ? (text_fn)GetProcAddress(leaf, "get_a_str") : NULL;
    if (!get_a_str) { fprintf(stderr, "qvdemo: cannot load leaf.dll\n"); return 1; }
    printf("leaf.dll says (GBK text):\n%s\n", get_a_str());
    FreeLibrary(leaf);

    // A name without a drive is looked up in the install folder.
    char *sample_args[] = { (char *)"samples\\hello.c", NULL };
    char **prog_argv = argc > 1 ? argv + 1 : sample_args;
    int prog_argc = argc > 1 ? argc - 1 : 1;
    printf("QV_cppRun(\"%s\"):\n", prog_argv[0]);
    fflush(stdout);
    int result = run(prog_argv[0], 0, prog_argc, prog_argv);
    fflush(stdout);
    printf("QV_cppRun result: %d\n", result);
    FreeLibrary(api);
    return same && result == 0 ? 0 : 1;
}
