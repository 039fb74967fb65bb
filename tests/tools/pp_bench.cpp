// Preprocessor benchmark: generates a large source with macros, includes,
// conditional sections, literals and comments in a temporary folder,
// preprocesses it and prints the source bytes per second.
//
// Usage: tool_pp_bench.exe [megabytes [mode [line]]]   (default 32 MB)
//   mode "same": one block repeated; "plain": the given line repeated (a "%d"
//   in it takes the line's number); a third argument "noinclude" leaves out
//   the includes of the block modes.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/interfaces.h"
#include "runtime/install_folder.h"
#include "support/codepage.h"
#include "support/tracker.h"

// Binary mode keeps each "\n" a single byte, so the file on disk has exactly the length that main
// counts for the throughput. A file that can't be opened ends the process with exit code 1.
static void write_file(const std::string &path, const std::string &text)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
    fwrite(text.data(), 1, text.size(), fp);
    fclose(fp);
}

// Builds K0 to K199 and ADD0 to ADD199, where Ki is 7 * i and ADDi adds Ki to its two arguments:
// ADD5(1, 2) expands to ((1) + (2) + K5), which is 38. append_block relies on these 200 index
// values.
static std::string definitions()
{
    std::string h = "// definitions shared by every part\n#pragma once\n";
    char line[256];
    for (int i = 0; i < 200; i++) {
        snprintf(line, sizeof line, "#define K%d %d\n#define ADD%d(a, b) ((a) + (b) + K%d)\n", i, i * 7, i, i);
        h += line;
    }
    h += "#define STR(x) #x\n#define CAT(a, b) a##b\n#define LOG(fmt, ...) log_line(fmt, __VA_ARGS__)\n";
    h += "#define MAX(a, b) ((a) > (b) ? (a) : (b))\n#define TABLE_SIZE 64\n";
    return h;
}

// The text has no include guard, so each include is scanned in full. PART_WIDTH is defined here
// only when it is not defined already.
static std::string part_header()
{
    return "/* a small header read many times */\n"
           "#ifndef PART_WIDTH\n#define PART_WIDTH 16\n#endif\n"
           "struct part_t { int w[PART_WIDTH]; const char *name; };\n"
           "static const double part_scale = 1.25e3;\n";
}

// One block of about 1.2 KB of ordinary code.
static void append_block(std::string &s, int n)
{
    char buf[1536];
    // Wraps the block number into the range of macros that definitions() provides: block 205 uses
    // K5 and ADD5, while its function is still named function_205.
    int k = n % 200;
    // The #if picks a branch by k: K14 is 98 and takes the #else, K15 is 105 and takes the LOG
    // call. Doubled percent signs leave single ones in the generated text. The arguments must stay
    // in the order of the conversions.
    snprintf(buf, sizeof buf,
             "// block %d\n"
             "static int value_%d = ADD%d(%d, K%d) * 0x%X + 0%o;\n"
             "int function_%d(int a, int b)\n{\n"
             "    int table[TABLE_SIZE] = { %d, %du, %dLL, 'x', '\\n' };\n"
             "    const char *text = \"block \" STR(%d) \" of the benchmark\\t\" \"joined\";\n"
             "    /* a comment that spans\n       two lines */\n"
             "    if (MAX(a, b) > ADD%d(a, %d))\n        return CAT(value_, %d) + table[a & 63];\n"
             "#if K%d > 100\n    LOG(\"%%d %%s\", a, text);\n#else\n    b += %d.5f;\n#endif\n"
             "    return a * b - L'w' + sizeof(int);\n}\n",
             n, n, k, n, k, n & 0xFFFF, n & 0777, n, n, n, n, n, k, n, n, k, n);
    s += buf;
}

// Dividing as doubles keeps the fraction of a second; only the difference between two calls is
// used.
static double seconds_now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart / (double)f.QuadPart;
}

// The folder must end with a backslash, since the pattern and the file names are appended
// directly. Only plain files are deleted, which has to happen first because RemoveDirectoryA fails
// on a folder that is not empty.
static void remove_folder(const std::string &folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n != "." && n != "..")
                DeleteFileA((folder + n).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

int main(int argc, char **argv)
{
    int megabytes = argc > 1 ? atoi(argv[1]) : 32;
    // A second argument "plain" measures ordinary code without macros.
    int plain = argc > 2 && strcmp(argv[2], "plain") == 0;
    // atoi gives 0 for text that is not a number, so such an argument also falls back to the
    // default.
    if (megabytes <= 0)
        megabytes = 32;
    init_tracker_lock();
    init_codepage_tables();

    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    char name[64];
    // The process id keeps runs at the same time in separate folders.
    snprintf(name, sizeof name, "qv_pp_bench_%lu\\", GetCurrentProcessId());
    std::string folder = std::string(tmp) + name;
    CreateDirectoryA(folder.c_str(), NULL);
    install_folder_set_for_tests(folder.c_str());
    write_file(folder + "defs.h", definitions());
    std::string part = part_header();
    write_file(folder + "part.h", part);

    std::string src = "#include \"defs.h\"\n";
    // defs.h is included once, at the top, so its size is counted once.
    long long includedBytes = (long long)definitions().size();
    // The cast comes first so that the multiplication is not done in int.
    size_t target = (size_t)megabytes * 1024 * 1024;
    for (int n = 0; src.size() < target; n++) {
        if (plain) {
            // A "%d" in the line takes the line's number, for distinct names.
            char line[1024];
            snprintf(line, sizeof line, argc > 3 ? argv[3] : "int alpha = beta + 12345 * gamma(delta, 0x1F) - epsilon[3];", n);
            src += line;
            src += "\n";
            continue;
        }
        // In "same" mode the number stays 5, so every block has the same names and takes the #else
        // branch (K5 is 35).
        append_block(src, argc > 2 && strcmp(argv[2], "same") == 0 ? 5 : n);
        // Blocks 0, 64, 128 and so on are followed by the header. The #undef after it makes the
        // next include take the #ifndef body again.
        if (n % 64 == 0 && !(argc > 3 && strcmp(argv[3], "noinclude") == 0)) {
            src += "#include \"part.h\"\n#undef PART_WIDTH\n";
            includedBytes += (long long)part.size();
        }
    }
    std::string mainFile = folder + "bench.cpp";
    write_file(mainFile, src);

    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    char options[] = "#define QVNOH\n";
    QV_compile_begin(edt, options, (int)strlen(options), &cmem, mainFile.c_str(), 0, 0, 0, -1);
    long long sourceBytes = (long long)src.size();
    char *pre = NULL;
    int count = 0, capacity = 0;
    edt->lineNo = 1;
    // Only the preprocessing call lies between the two clock readings; generating the source,
    // writing the files and the setup are left out.
    double t0 = seconds_now();
    QV_cppPreCompile(edt, &src[0], (int)src.size(), &pre, &count, &capacity);
    double t1 = seconds_now();
    // The lower bound keeps the divisions below from dividing by zero.
    double secs = t1 - t0 > 1e-9 ? t1 - t0 : 1e-9;

    printf("source bytes        %lld (main %lld, included %lld)\n", sourceBytes + includedBytes, sourceBytes,
           includedBytes);
    printf("pre-code bytes      %d\n", count);
    printf("diagnostics         %d error(s), %d warning(s)\n", edt->lineErr, edt->lineWarn);
    printf("seconds             %.3f\n", secs);
    printf("source bytes/s      %.0f\n", (double)(sourceBytes + includedBytes) / secs);
    printf("source MB/s         %.2f\n", (double)(sourceBytes + includedBytes) / secs / (1024.0 * 1024.0));

    free(pre);
    QV_compile_end(edt, CPP_STAY_OKERR);
    // This pointer is read from edt, so it has to be freed before edt itself.
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
    remove_folder(folder);
    return 0;
}
