// Compiles a C source with the library and runs it in this process: what
// the program prints goes to standard output, the compile's messages to
// standard error; the exit code is main's return value, 200 when the source
// did not compile, 201 when the image did not run.
//
//   tool_qvrun [--noh] <install folder> <source file> [program arguments]
//
// --noh compiles the source as if it began with "#define QVNOH" (the
// program declares the C run-time functions itself instead of including the
// system headers). The define is put on the source's first line, so that
// line numbers stay those of the file when that line opens a comment.
// An install folder without "src\qvfunc.cpp" gets an empty extended table:
// the programs then bind only the built-in native rows.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <io.h>
#include <fcntl.h>
#include <string>
#include "../common/c_program.cpp"
#include "tool_support.h"

int main(int argc, char **argv)
{
    bool noHeaders = argc > 1 && strcmp(argv[1], "--noh") == 0;
    if (noHeaders) {
        argc--;
        argv++;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: tool_qvrun [--noh] <install folder> <source file> [arguments]\n");
        return 2;
    }
    tool_start(tool_folder(argv[1]).c_str());
    tool_builtin_rows_without_table_module(tool_folder(argv[1]));
    std::string source;
    if (!tool_read_file(argv[2], &source)) {
        fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    if (noHeaders)
        source.insert(0, source.compare(0, 2, "/*") == 0 ? "#define QVNOH " : "#define QVNOH\n");
    const char *name = strrchr(argv[2], '\\');
    name = name ? name + 1 : argv[2];
    // The compile echoes its messages to standard output: that output is the
    // program's alone, so the echo goes to NUL (the messages follow on
    // standard error when the compile fails).
    CProgram program;
    fflush(stdout);
    int savedOut = _dup(1);
    int nul = _open("NUL", _O_WRONLY);
    if (savedOut >= 0 && nul >= 0)
        _dup2(nul, 1);
    // A character device is written unbuffered, one slow write per piece.
    setvbuf(stdout, NULL, _IOFBF, 1 << 16);
    bool compiled = compile_c_program(source, name, &program);
    fflush(stdout);
    if (savedOut >= 0 && nul >= 0) {
        _dup2(savedOut, 1);
        _close(nul);
        _close(savedOut);
    }
    if (!compiled) {
        fwrite(program.diagnostics.data(), 1, program.diagnostics.size(), stderr);
        return 200;
    }
    int result = 0;
    fflush(stdout);
    int code = run_c_image(program, &result, argc - 2, argv + 2);
    fflush(stdout);
    if (code != QV_RUN_EXE) {
        fprintf(stderr, "run failed: %d\n", code);
        return 201;
    }
    return result;
}
