// Speed of the generated code: each benchmark program (tests/tools/bench/)
// built by the cross gcc at -O0 and -O1 and by the library, each build run
// five times (--runs n: n times), round by round, the medians printed as a
// table with the ratios QV/gcc-O1 and QV/gcc-O0 and their geometric means.
// Every build's output must equal the output of the gcc -O0 build; a
// difference is reported and ends the tool with exit code 1.
//
// The gcc builds run as whole processes. The library's build runs as a whole
// process too when the install folder's "qvapi.dll" answers QV_cppCompile
// with an executable; otherwise the program is compiled here with the test
// harness and only its run in this process is timed (column "how": "process"
// or "in-proc"). The ratios compare run times: from every whole-process
// figure the median of an empty program built the same way and started the
// same way is taken off.
//
// Run it through tests/tools/code_bench.sh, which builds the gcc programs:
//   bash tests/tools/code_bench.sh [build folder]
// or by hand, with <work folder> holding <name>-O0.exe, <name>-O1.exe and
// empty.exe:
//   wine tool_code_bench.exe [--runs n] <install folder> <source folder> <work folder> name...
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <math.h>
#include <io.h>
#include <fcntl.h>
#include <string>
#include <vector>
#include "../common/c_program.cpp"
#include "tool_support.h"
#include "bench_support.h"
#include "bench_inproc.h"

namespace {

int RUNS = 5;

typedef int(__cdecl *COMPILE_FN)(char **pExebuf, const char *srcbuf, int srclen, const char *cppfile);

// The source as the library compiles it: until the install folder holds
// the system headers and the function-table module that a compile with
// them loads, the benchmark's own declarations are taken (QVNOH).
std::string qv_source(const std::string &install, const std::string &text)
{
    if (GetFileAttributesA((install + "include\\stdio.h").c_str()) != INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesA((install + "src\\qvfunc.cpp").c_str()) != INVALID_FILE_ATTRIBUTES)
        return text;
    return "#define QVNOH\n" + text;
}

struct Row {
    std::string name;
    double o0 = 0, o1 = 0, qv = 0;     // run times, start-up taken off
    const char *how = "";
    bool same = true;
};

// One build of a program: a whole-process executable, or the compiled
// program run in this process.
struct Build {
    std::string exe;            // empty: run in this process
    CProgram program;
    std::string outFile;
    std::vector<double> times;
    std::string output;         // the first run's
};

bool run_build(Build *b, bool first)
{
    double t;
    const char *out = first ? b->outFile.c_str() : NULL;
    DWORD code = 0;
    bool ok = b->exe.empty() ? run_in_process(b->program, out, &t)
                             : bench_run_process("\"" + b->exe + "\"", out, &t, &code);
    if (ok)
        b->times.push_back(t);
    return ok;
}

// The library's build of the source: an executable (<base>-qv.exe) from the
// exported QV_cppCompile when it makes one, else the harness's compile. The
// compile's echo of its messages to standard output goes to NUL.
bool qv_build(COMPILE_FN compile, const std::string &text, const std::string &path, const std::string &base,
              Build *b)
{
    fflush(stdout);
    int saved = _dup(1), nul = _open("NUL", _O_WRONLY);
    _dup2(nul, 1);
    char *exe = NULL;
    int exeLen = compile ? compile(&exe, text.c_str(), (int)text.size(), path.c_str()) : 0;
    bool compiled = exeLen > 0 && exe;
    if (!compiled) {
        free(exe);
        exe = NULL;
        compiled = compile_c_program(text, path.c_str(), &b->program);
    }
    fflush(stdout);
    _dup2(saved, 1);
    _close(nul);
    _close(saved);
    if (exe) {
        b->exe = base + "-qv.exe";
        FILE *f = fopen(b->exe.c_str(), "wb");
        bool written = f && fwrite(exe, 1, (size_t)exeLen, f) == (size_t)exeLen;
        if (f)
            fclose(f);
        free(exe);
        if (!written)
            fprintf(stderr, "cannot write %s\n", b->exe.c_str());
        return written;
    }
    if (!compiled) {
        fprintf(stderr, "%s does not compile:\n", path.c_str());
        fwrite(b->program.diagnostics.data(), 1, b->program.diagnostics.size(), stderr);
    }
    return compiled;
}

// Median time of RUNS runs of the build; 0 after a failure.
bool time_start(Build *b, double *ms)
{
    for (int r = 0; r < RUNS; r++)
        if (!run_build(b, r == 0)) {
            fprintf(stderr, "cannot run %s\n", b->exe.c_str());
            return false;
        }
    *ms = bench_median(b->times);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int a = 1;
    if (argc > 2 && strcmp(argv[1], "--runs") == 0) {
        RUNS = std::max(atoi(argv[2]), 1);
        a = 3;
    }
    if (argc - a < 4) {
        fprintf(stderr, "usage: tool_code_bench [--runs n] <install folder> <source folder> <work folder> name...\n");
        return 2;
    }
    std::string install = tool_folder(argv[a]);
    std::string sources = tool_folder(argv[a + 1]);
    std::string work = tool_folder(argv[a + 2]);
    tool_start(install.c_str());
    // The library as a host meets it: its exported compile entry point.
    HMODULE dll = LoadLibraryA((install + "qvapi.dll").c_str());
    COMPILE_FN compile = dll ? (COMPILE_FN)(void *)GetProcAddress(dll, "QV_cppCompile") : NULL;

    // Start-up figures: an empty program built by gcc, and by the library
    // when it makes executables.
    Build empty, emptyQv;
    empty.exe = work + "empty.exe";
    empty.outFile = work + "empty.out";
    double start = 0, startQv = 0;
    std::string emptySource = work + "empty.c";
    emptyQv.outFile = work + "empty-qv.out";
    if (!time_start(&empty, &start) ||
        !qv_build(compile, qv_source(install, "int main(void) { return 0; }\n"), emptySource, work + "empty",
                  &emptyQv) ||
        (!emptyQv.exe.empty() && !time_start(&emptyQv, &startQv)))
        return 2;
    std::vector<Row> rows;
    bool allSame = true;
    for (int i = a + 3; i < argc; i++) {
        Row row;
        row.name = argv[i];
        std::string base = work + row.name;
        std::string path = sources + row.name + ".c", text;
        if (!tool_read_file(path.c_str(), &text)) {
            fprintf(stderr, "cannot read %s\n", path.c_str());
            return 2;
        }
        Build builds[3];
        builds[0].exe = base + "-O0.exe";
        builds[1].exe = base + "-O1.exe";
        builds[0].outFile = base + "-O0.out";
        builds[1].outFile = base + "-O1.out";
        builds[2].outFile = base + "-qv.out";
        if (!qv_build(compile, qv_source(install, text), path, base, &builds[2]))
            return 2;
        // Round by round, so that a change in the machine's load meets
        // every build alike.
        for (int r = 0; r < RUNS; r++)
            for (Build &b : builds)
                if (!run_build(&b, r == 0)) {
                    fprintf(stderr, "%s: cannot run %s\n", row.name.c_str(),
                            b.exe.empty() ? "the compiled program" : b.exe.c_str());
                    return 2;
                }
        for (Build &b : builds)
            tool_read_file(b.outFile.c_str(), &b.output);
        row.o0 = std::max(bench_median(builds[0].times) - start, 0.001);
        row.o1 = std::max(bench_median(builds[1].times) - start, 0.001);
        row.qv = bench_median(builds[2].times);
        if (builds[2].exe.empty()) {
            row.how = "in-proc";
        } else {
            row.how = "process";
            row.qv = std::max(row.qv - startQv, 0.001);
        }
        row.same = builds[1].output == builds[0].output && builds[2].output == builds[0].output;
        if (!row.same) {
            allSame = false;
            fprintf(stderr, "%s: outputs differ\n  gcc -O0: %s  gcc -O1: %s  QV:      %s\n", row.name.c_str(),
                    builds[0].output.c_str(), builds[1].output.c_str(), builds[2].output.c_str());
        }
        rows.push_back(row);
    }
    printf("median of %d runs, ms of run time: whole-process figures less the empty program's, %.1f ms "
           "(gcc) and %.1f ms (QV)\n", RUNS, start, startQv);
    printf("%-8s %9s %9s %9s  %-7s %9s %9s\n", "program", "gcc -O0", "gcc -O1", "QV", "how", "QV/O1", "QV/O0");
    double logO1 = 0, logO0 = 0;
    for (const Row &r : rows) {
        double q1 = r.qv / r.o1, q0 = r.qv / r.o0;
        logO1 += log(q1);
        logO0 += log(q0);
        printf("%-8s %9.1f %9.1f %9.1f  %-7s %9.2f %9.2f%s\n", r.name.c_str(), r.o0, r.o1, r.qv, r.how, q1, q0,
               r.same ? "" : "  OUTPUT DIFFERS");
    }
    if (!rows.empty())
        printf("%-8s %9s %9s %9s  %-7s %9.2f %9.2f\n", "geomean", "", "", "", "", exp(logO1 / (double)rows.size()),
               exp(logO0 / (double)rows.size()));
    return allSame ? 0 : 1;
}
