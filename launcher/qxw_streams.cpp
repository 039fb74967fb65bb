// The C streams of msvcrt.dll that compiled programs take from the
// self-contained stub (QV_stdin, QV_stdout, QV_stderr): the library's rows of
// support/std_streams.cpp, whose C++ stream objects the stub does not carry.
#include <stdio.h>
#include "qvapi.h"

// stdin, stdout and stderr are msvcrt's own _iob entries, which its printf
// and the other stream functions of compiled programs use.
extern "C" FILE *QV_stdin(void)
{
    return stdin;
}

extern "C" FILE *QV_stdout(void)
{
    return stdout;
}

extern "C" FILE *QV_stderr(void)
{
    return stderr;
}
