// Compile speed: a generated C file of about 200,000 lines (20,000
// functions with loops, switches, struct accesses, calls and locals) is
// compiled and linked in memory; prints lines and megabytes per second and
// the peak working set, and where the time goes: the preprocessor alone,
// the compile without the link step, and the whole compile with the link.
// With --write the program is written out instead, its main calling every
// function with every switch case and printing the results, so that a run
// of it can be compared with the cross gcc's.
//
//   tool_compile_bench <install folder> [functions] [--write <file.c>]
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include "compiler/interfaces.h"
#include "tool_support.h"

namespace {

std::string generate(int functions, int *lines, bool check)
{
    std::string s;
    s.reserve((size_t)functions * 330);
    s += "#define QVNOH\n";
    if (check)
        s += "int printf(const char *, ...);\n";
    s += "struct rec { int a; int b; int c[4]; struct rec *next; };\n";
    s += "struct rec pool[16];\n";
    s += "int total;\n";
    int n = 4;
    char buf[1024];
    for (int f = 0; f < functions; f++) {
        char call[128];
        if (f)
            snprintf(call, sizeof call, "fn%d(x - 1 > 0 ? 0 : x, r->next ? r->next : r)", f - 1);
        else
            snprintf(call, sizeof call, "x");
        snprintf(buf, sizeof buf,
                 "int fn%d(int x, struct rec *r) {\n"
                 "    int i, sum = %d;\n"
                 "    for (i = 0; i < x; i++)\n"
                 "        sum += r->c[i & 3] * %d + pool[i & 15].a;\n"
                 "    switch (x & 7) {\n"
                 "    case 0: sum += r->a; break; case 1: sum -= r->b; break;\n"
                 "    case 5: sum ^= %d; break;\n"
                 "    default: sum += %s;\n"
                 "    }\n"
                 "    return sum;\n"
                 "}\n",
                 f, f, f % 97 + 1, f * 7, call);
        s += buf;
        n += 10;
    }
    s += "int main(void)\n{\n    pool[0].next = 0;\n";
    if (check) {
        s += "    int k, j;\n"
             "    for (k = 0; k < 16; k++) {\n"
             "        pool[k].a = k * 3 + 1;\n"
             "        pool[k].b = 7 - k;\n"
             "        for (j = 0; j < 4; j++)\n"
             "            pool[k].c[j] = k + j * 5;\n"
             "        pool[k].next = k & 1 ? &pool[(k + 3) & 15] : 0;\n"
             "    }\n";
        for (int f = 0; f < functions; f++) {
            snprintf(buf, sizeof buf, "    printf(\"%d:", f);
            s += buf;
            for (int x = 0; x < 8; x++)
                s += " %d";
            s += "\\n\"";
            for (int x = 0; x < 8; x++) {
                snprintf(buf, sizeof buf, ", fn%d(%d, &pool[%d])", f, x, (f + x) & 15);
                s += buf;
            }
            s += ");\n";
        }
    }
    snprintf(buf, sizeof buf, "    total = fn%d(3, &pool[1]);\n", functions - 1);
    s += buf;
    if (check)
        s += "    printf(\"total %d\\n\", total);\n";
    s += "    return total & 0;\n}\n";
    n += 6;
    *lines = n;
    return s;
}

double now_ms()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

// One compile of the text; link 0 stops after the front end.
double compile_once(const std::string &source, int link, int *errors)
{
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    std::string text = source;
    double start = now_ms();
    QV_compile_begin(edt, &text[0], (int)text.size(), &cmem, "bench.c", 0, 0, 0, 0);
    int argPos[4] = { 0, 0, 0, 0 };
    int exitPos = 0, retSize = 0, retType = 0;
    text = source;
    QV_compile_source(edt, &text[0], (int)text.size(), &cmem, 1, &retType, link ? argPos : NULL,
                      &exitPos, &retSize);
    double end = now_ms();
    *errors = edt->lineErr;
    QV_compile_end(edt, CPP_STAY_OKERR);
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
    return end - start;
}

double preprocess_once(const std::string &source)
{
    QVPP *edt = (QVPP *)calloc(1, sizeof(QVPP));
    QV_BUFFER cmem = {};
    std::string text = source;
    QV_compile_begin(edt, &text[0], (int)text.size(), &cmem, "bench.c", 0, 0, 0, 0);
    text = source;
    char *pre = NULL;
    int dcnt = 0, xcnt = 0;
    double start = now_ms();
    QV_cppPreCompile(edt, &text[0], (int)text.size(), &pre, &dcnt, &xcnt);
    double end = now_ms();
    free(pre);
    QV_compile_end(edt, CPP_STAY_OKERR);
    free(edt->qv_Errptr);
    free(edt);
    free(cmem.buf);
    return end - start;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: tool_compile_bench <install folder> [functions]\n");
        return 2;
    }
    tool_start(tool_folder(argv[1]).c_str());
    int functions = argc > 2 ? atoi(argv[2]) : 20000;
    if (functions < 1)
        functions = 1;
    int lines = 0;
    if (argc > 4 && strcmp(argv[3], "--write") == 0) {
        std::string program = generate(functions, &lines, true);
        FILE *f = fopen(argv[4], "wb");
        if (!f || fwrite(program.data(), 1, program.size(), f) != program.size()) {
            fprintf(stderr, "cannot write %s\n", argv[4]);
            if (f)
                fclose(f);
            return 2;
        }
        fclose(f);
        return 0;
    }
    std::string source = generate(functions, &lines, false);
    double mb = (double)source.size() / (1024.0 * 1024.0);
    printf("source: %d lines, %.2f MB, %d functions\n", lines, mb, functions);
    // The compile echoes its messages: with errors the figures mean nothing.
    int errors = 0;
    double pp = 1e30, front = 1e30, whole = 1e30;
    for (int round = 0; round < 3; round++) {
        double t = preprocess_once(source);
        if (t < pp) pp = t;
        t = compile_once(source, 0, &errors);
        if (t < front) front = t;
        t = compile_once(source, 1, &errors);
        if (t < whole) whole = t;
    }
    PROCESS_MEMORY_COUNTERS pmc;
    memset(&pmc, 0, sizeof pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    printf("errors: %d\n", errors);
    printf("whole compile and link: %.1f ms, %.0f lines/s, %.1f MB/s\n", whole,
           lines / (whole / 1000.0), mb / (whole / 1000.0));
    printf("  preprocessor: %.1f ms\n", pp);
    printf("  statement and expression compiler: %.1f ms\n", front - pp);
    printf("  back end and link: %.1f ms\n", whole - front);
    printf("peak working set: %.1f MiB\n", (double)pmc.PeakWorkingSetSize / (1024.0 * 1024.0));
    return errors ? 1 : 0;
}
