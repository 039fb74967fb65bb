// The C streams of msvcrt.dll, the C++ standard stream objects and the
// floating-point special values that compiled programs take from the library
// (QV_stdin ... QV_cio).
#include <stdio.h>
#include <stdint.h>
#include <iostream>
#include "qvapi.h"
#include "support/std_streams.h"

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

extern "C" void *QV_cin(void)
{
    return &std::cin;
}

extern "C" void *QV_cout(void)
{
    return &std::cout;
}

extern "C" void *QV_wcin(void)
{
    return &std::wcin;
}

extern "C" void *QV_wcout(void)
{
    return &std::wcout;
}

extern "C" wint_t qv_getwchar(void)
{
    return fgetwc(QV_stdin());
}

extern "C" wint_t qv_putwchar(wchar_t c)
{
    return fputwc(c, QV_stdout());
}

// Cells that point to the stream objects, in the order of QV_cio 8 to 15.
static void *stream_cells[8] = {
    &std::cin, &std::cout, &std::cerr, &std::clog,
    &std::wcin, &std::wcout, &std::wcerr, &std::wclog,
};

// The stream library's bad offset: a 64-bit -1.
static const int64_t bad_offset = -1;

// Floating-point specials as bit patterns; the long double forms are stored
// as doubles.
static const uint64_t double_nan = 0x7FF8000000000000ULL;
static const uint32_t float_nan = 0x7FC00000U;
static const uint64_t long_nan = 0x7FF8000000000000ULL;
static const uint64_t double_snan = 0x7FF0000000000001ULL;
static const uint32_t float_snan = 0x7F800001U;
static const uint64_t long_snan = 0x7FF0000000000001ULL;
static const uint64_t double_denorm = 1;
static const uint32_t float_denorm = 1;
static const uint64_t long_denorm = 1;
static const uint64_t double_inf = 0x7FF0000000000000ULL;
static const uint32_t float_inf = 0x7F800000U;
static const uint64_t long_inf = 0x7FF0000000000000ULL;

enum { CIO_LAST = 28 };

extern "C" void *QV_cio(int type)
{
    switch (type) {
    case 0: return &std::cerr;
    case 1: return &std::clog;
    case 2: return &std::wcerr;
    case 3: return &std::wclog;
    case 16: return (void *)&bad_offset;
    case 17: return (void *)&double_nan;
    case 18: return (void *)&float_nan;
    case 19: return (void *)&long_nan;
    case 20: return (void *)&double_snan;
    case 21: return (void *)&float_snan;
    case 22: return (void *)&long_snan;
    case 23: return (void *)&double_denorm;
    case 24: return (void *)&float_denorm;
    case 25: return (void *)&long_denorm;
    case 26: return (void *)&double_inf;
    case 27: return (void *)&float_inf;
    case 28: return (void *)&long_inf;
    }
    if (type >= 8 && type <= 15)
        return &stream_cells[type - 8];
    return NULL;
}
