// A compiled program run and timed in the benchmark tool's own process
// (the includer has the test harness's c_program.cpp before this file).
#pragma once
#include <io.h>
#include <fcntl.h>
#include <stdio.h>
#include "bench_support.h"

// Runs the compiled program in this process with standard output going to
// outFile (NUL when NULL); the run's time in *ms.
inline bool run_in_process(const CProgram &program, const char *outFile, double *ms)
{
    fflush(stdout);
    int saved = _dup(1);
    int fd = _open(outFile ? outFile : "NUL", _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, 0666);
    if (saved < 0 || fd < 0)
        return false;
    _dup2(fd, 1);
    int result = 0;
    double start = bench_now_ms();
    int code = run_c_image(program, &result, 0, NULL);
    fflush(stdout);
    *ms = bench_now_ms() - start;
    _dup2(saved, 1);
    _close(fd);
    _close(saved);
    return code == QV_RUN_EXE;
}
