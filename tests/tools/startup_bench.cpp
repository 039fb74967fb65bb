// Start-up speed: hello world compiled and run through QV_cppRun in a fresh
// host process, against a gcc-built hello.exe started the same way (each a
// whole process, the median of the runs), and where the host's time goes:
// restoring the compiler-state snapshot "qv.ah" and loading the
// function-table module "qvfunc.cpp".
//
// The host process loads "qvapi.dll" from the install folder with
// LoadLibrary and calls the exported QV_cppRun, as a host program does. The
// two parts are taken apart inside one host by three runs of an empty
// program given as a buffer: with QVNOH (no snapshot, no module), then
// twice without it; the first of those pays for the snapshot and the
// module, the second for the snapshot alone (the module stays loaded).
//
//   bash tests/tools/startup_bench.sh [build folder]
//   wine tool_startup_bench.exe <install folder> <hello.c> <hello.exe> [runs]
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "bench_support.h"

namespace {

typedef int(__cdecl *RUN_FN)(const char *srcbuf, int srclen, int argc, char **argv);

RUN_FN load_run(const char *install)
{
    std::string dll = install;
    if (!dll.empty() && dll.back() != '\\')
        dll += '\\';
    dll += "qvapi.dll";
    HMODULE h = LoadLibraryA(dll.c_str());
    RUN_FN run = h ? (RUN_FN)(void *)GetProcAddress(h, "QV_cppRun") : NULL;
    if (!run)
        fprintf(stderr, "%s has no QV_cppRun\n", dll.c_str());
    return run;
}

// The host: QV_cppRun of the file; the exit code is its result.
int host_run(const char *install, const char *source)
{
    RUN_FN run = load_run(install);
    return run ? run(source, 0, 0, NULL) : 100;
}

// The host that times the parts; writes "<noh> <first> <second>" in ms to
// the file.
int host_parts(const char *install, const char *file)
{
    RUN_FN run = load_run(install);
    if (!run)
        return 100;
    static char noh[] = "#define QVNOH\nint main(void) { return 0; }\n";
    static char plain[] = "int main(void) { return 0; }\n";
    double t[3];
    int r[3];
    char *bufs[3] = { noh, plain, plain };
    for (int i = 0; i < 3; i++) {
        double s = bench_now_ms();
        r[i] = run(bufs[i], (int)strlen(bufs[i]), 0, NULL);
        t[i] = bench_now_ms() - s;
    }
    FILE *f = fopen(file, "w");
    if (!f)
        return 102;
    fprintf(f, "%.2f %.2f %.2f\n", t[0], t[1], t[2]);
    fclose(f);
    return r[0] || r[1] || r[2] ? 101 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && strcmp(argv[1], "--host") == 0)
        return host_run(argv[2], argv[3]);
    if (argc >= 4 && strcmp(argv[1], "--parts") == 0)
        return host_parts(argv[2], argv[3]);
    if (argc < 4) {
        fprintf(stderr, "usage: tool_startup_bench <install folder> <hello.c> <hello.exe> [runs]\n");
        return 2;
    }
    int runs = argc > 4 ? std::max(atoi(argv[4]), 1) : 5;
    char self[MAX_PATH];
    GetModuleFileNameA(NULL, self, sizeof self);
    std::string me = std::string("\"") + self + "\"";
    std::string hostCmd = me + " --host \"" + argv[1] + "\" \"" + argv[2] + "\"";
    std::string gccCmd = std::string("\"") + argv[3] + "\"";
    std::vector<double> qv, gcc;
    for (int r = 0; r < runs; r++) {
        double t;
        DWORD code = 0;
        if (!bench_run_process(hostCmd, NULL, &t, &code) || code != 0) {
            fprintf(stderr, "QV_cppRun of %s in a fresh host failed (result %lu)\n", argv[2], code);
            return 1;
        }
        qv.push_back(t);
        if (!bench_run_process(gccCmd, NULL, &t, &code)) {
            fprintf(stderr, "cannot run %s\n", argv[3]);
            return 1;
        }
        gcc.push_back(t);
    }
    // The parts, from a host of their own that writes them to a file.
    char temp[MAX_PATH], file[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    GetTempFileNameA(temp, "qvs", 0, file);
    std::vector<double> restore, module;
    for (int r = 0; r < runs; r++) {
        std::string cmd = me + " --parts \"" + argv[1] + "\" \"" + file + "\"";
        double t;
        DWORD code = 1;
        if (!bench_run_process(cmd, NULL, &t, &code))
            code = 1;
        double noh = 0, first = 0, second = 0;
        FILE *f = fopen(file, "r");
        int got = f ? fscanf(f, "%lf %lf %lf", &noh, &first, &second) : 0;
        if (f)
            fclose(f);
        if (code != 0 || got != 3) {
            fprintf(stderr, "the parts host failed (exit code %lu)\n", code);
            DeleteFileA(file);
            return 1;
        }
        restore.push_back(second - noh);
        module.push_back(first - second);
    }
    DeleteFileA(file);
    double q = bench_median(qv), g = bench_median(gcc);
    printf("median of %d runs, ms of wall time\n", runs);
    printf("hello through QV_cppRun, fresh host   %8.1f\n", q);
    printf("gcc-built hello.exe                   %8.1f\n", g);
    printf("ratio                                 %8.2f\n", g > 0 ? q / g : 0.0);
    printf("restoring \"qv.ah\"                     %8.1f\n", bench_median(restore));
    printf("loading \"qvfunc.cpp\"                  %8.1f\n", bench_median(module));
    return 0;
}
