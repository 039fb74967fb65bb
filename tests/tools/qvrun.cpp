// Compiles a C source with the library and runs it in this process: what
// the program prints goes to standard output, the compile's messages to
// standard error; the exit code is main's return value, 200 when the source
// did not compile, 201 when the image did not run.
//
//   tool_qvrun [--vm] [--noh | --cpprun] <install folder> <source file> [program arguments]
//
// --vm compiles the source with the option QVVM: the image keeps its VM
// code, which the web module of the install folder runs. The option goes on
// the first line when the source opens with a comment; a source that begins
// with "#define QVNOH" gets it on a line of its own, one line before.
// --noh compiles the source as if it began with "#define QVNOH" (the
// program declares the C run-time functions itself instead of including the
// system headers). The define is put on the source's first line, so that
// line numbers stay those of the file when that line opens a comment (a
// source that begins with the define is taken as it is).
// --cpprun hands the file name to QV_cppRun, as a host does (module cache,
// exe maker, the install folder's headers): main's return value is not
// returned there, so the exit code is 0 when the program ran, 200 after
// compile errors (the text of "y.err" follows on standard error), 201 for
// any other result; a message box is written to standard error.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <io.h>
#include <fcntl.h>
#include <string>
#include "../common/c_program.cpp"
#include "runtime/message_box.h"
#include "tool_support.h"

static int box_to_stderr(const char *text, const char *caption, UINT)
{
    fprintf(stderr, "box \"%s\" \"%s\"\n", caption, text);
    return IDOK;
}

static int run_through_entry_point(const std::string &folder, int argc, char **argv)
{
    qv_set_message_box_answerer(box_to_stderr);
    fflush(stdout);
    int code = QV_cppRun(argv[2], 0, argc - 2, argv + 2);
    fflush(stdout);
    if (code == QV_RUN_EXE)
        return 0;
    fprintf(stderr, "QV_cppRun: %d\n", code);
    if (code != QV_RUN_COMPILEERR)
        return 201;
    std::string errors;
    tool_read_file((folder + "y.err").c_str(), &errors);
    fwrite(errors.data(), 1, errors.size(), stderr);
    return 200;
}

int main(int argc, char **argv)
{
    bool vm = argc > 1 && strcmp(argv[1], "--vm") == 0;
    if (vm) {
        argc--;
        argv++;
    }
    bool noHeaders = argc > 1 && strcmp(argv[1], "--noh") == 0;
    bool entryPoint = argc > 1 && strcmp(argv[1], "--cpprun") == 0;
    if (noHeaders || entryPoint) {
        argc--;
        argv++;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: tool_qvrun [--vm] [--noh | --cpprun] <install folder> <source file> [arguments]\n");
        return 2;
    }
    tool_start(tool_folder(argv[1]).c_str());
    if (entryPoint && !vm)
        return run_through_entry_point(tool_folder(argv[1]), argc, argv);
    std::string source;
    if (!tool_read_file(argv[2], &source)) {
        fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    if (noHeaders && source.compare(0, 13, "#define QVNOH") != 0)
        source.insert(0, source.compare(0, 2, "/*") == 0 ? "#define QVNOH " : "#define QVNOH\n");
    if (vm)
        source.insert(0, source.compare(0, 2, "/*") == 0 || source.compare(0, 2, "//") == 0 ? "#define QVVM "
                                                                                        : "#define QVVM\n");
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
