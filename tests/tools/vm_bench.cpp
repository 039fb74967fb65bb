// Speed of the web module's VM runner: a few loops (integer arithmetic,
// calls, double arithmetic, array traffic, a native call per step) compiled
// by the library to x86 and with the option QVVM, each build run in this
// process after one untimed run (which loads the web module), five times
// (--runs n: n times); the medians and the ratio VM/x86 are printed. Both
// builds must print the same text; a difference is reported and ends the
// tool with exit code 1.
//
//   wine tool_vm_bench.exe [--runs n] <install folder>
//
// The install folder needs "src\qvweb.cpp" and its headers (build/dist).
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "../common/c_program.cpp"
#include "tool_support.h"
#include "bench_support.h"
#include "bench_inproc.h"

namespace {

struct Loop {
    const char *name;
    const char *body;   // the statements of main, with i, s and x declared
};

const Loop loops[] = {
    { "int", "for (i = 0; i < 3000000; i++) s = s * 31 + (i ^ (i >> 3));" },
    { "calls", "for (i = 0; i < 3; i++) s += fib(24);" },
    { "double", "for (i = 0; i < 1000000; i++) x += i * 0.5 / (i + 1);" },
    { "array", "for (i = 0; i < 2000000; i++) { a[i & 255] += i; s += a[(i * 7) & 255]; }" },
    { "native", "for (i = 0; i < 200000; i++) s += (unsigned)abs(-i);" },
};

std::string loop_source(const Loop &loop, bool vm)
{
    std::string text = vm ? "#define QVVM\n" : "";
    text += "#define QVNOH\nint printf(const char *, ...);\nint abs(int);\n"
            "static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
            "int a[256];\n"
            "int main(void)\n{\n    int i;\n    unsigned s = 0;\n    double x = 0;\n    ";
    text += loop.body;
    text += "\n    printf(\"%u %.3f\\n\", s, x);\n    return 0;\n}\n";
    return text;
}

// Median time of runs in-process runs, the first writing the output to
// outFile, after an untimed one (modules compiled on first use print their
// messages there); 0 after a failure.
double time_build(const CProgram &program, const std::string &outFile, int runs)
{
    double t;
    if (!run_in_process(program, NULL, &t))
        return 0;
    std::vector<double> times;
    for (int r = 0; r < runs; r++) {
        if (!run_in_process(program, r ? NULL : outFile.c_str(), &t))
            return 0;
        times.push_back(t);
    }
    return bench_median(times);
}

// The compile echoes its messages to standard output: they go to NUL.
bool compile_quietly(const std::string &text, CProgram *program)
{
    fflush(stdout);
    int saved = _dup(1), nul = _open("NUL", _O_WRONLY);
    _dup2(nul, 1);
    bool ok = compile_c_program(text, "loop.c", program);
    fflush(stdout);
    _dup2(saved, 1);
    _close(nul);
    _close(saved);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    if (argc > 2 && strcmp(argv[1], "--runs") == 0) {
        runs = atoi(argv[2]) > 0 ? atoi(argv[2]) : 1;
        argc -= 2;
        argv += 2;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: tool_vm_bench [--runs n] <install folder>\n");
        return 2;
    }
    std::string install = tool_folder(argv[1]);
    tool_start(install.c_str());
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    int status = 0;
    printf("%-8s %10s %10s %8s\n", "loop", "x86 ms", "VM ms", "VM/x86");
    for (const Loop &loop : loops) {
        double ms[2] = { 0, 0 };
        std::string out[2];
        for (int vm = 0; vm < 2; vm++) {
            CProgram program;
            if (!compile_quietly(loop_source(loop, vm != 0), &program)) {
                fprintf(stderr, "%s (%s) does not compile:\n", loop.name, vm ? "VM" : "x86");
                fwrite(program.diagnostics.data(), 1, program.diagnostics.size(), stderr);
                return 1;
            }
            std::string outFile = std::string(temp) + "vm_bench_" + loop.name + (vm ? "_vm.txt" : "_x86.txt");
            ms[vm] = time_build(program, outFile, runs);
            FILE *f = fopen(outFile.c_str(), "rb");
            char buf[256] = "";
            size_t n = f ? fread(buf, 1, sizeof buf - 1, f) : 0;
            if (f)
                fclose(f);
            out[vm].assign(buf, n);
            DeleteFileA(outFile.c_str());
        }
        if (ms[0] <= 0 || ms[1] <= 0 || out[0] != out[1] || out[0].empty()) {
            fprintf(stderr, "%s: the builds differ or did not run: x86 \"%s\" VM \"%s\"\n", loop.name,
                    out[0].c_str(), out[1].c_str());
            status = 1;
            continue;
        }
        printf("%-8s %10.1f %10.1f %8.1f\n", loop.name, ms[0], ms[1], ms[1] / ms[0]);
    }
    return status;
}
