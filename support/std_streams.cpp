// The C streams of msvcrt.dll, the C++ standard stream objects and the
// floating-point special values that compiled programs take from the library
// (QV_stdin ... QV_cio). The self-contained stub builds this file with
// QV_SELF_STUB for the C streams only: it carries no C++ stream objects.
#include <stdio.h>
#include <stdint.h>
#ifndef QV_SELF_STUB
#include <iostream>
#endif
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

#ifndef QV_SELF_STUB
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

// ---------------------------------------------------------------------------
// Inserters, extractors and format state of the C++ stream objects, for the
// stream classes of the system header <iostream>: its inline members pass
// the object the program got from QV_cout and its siblings, a kind and the
// address of the value. Formatting is this library's stream library, so
// output looks exactly as from a host program, and the objects are synced
// with the C streams: a compiled printf between two inserts lands in order.
// Only the library's narrow objects are served; any other address is left
// alone (an insert returns it, an extract fails).

static std::ostream *output_stream(void *s)
{
    if (s == &std::cout)
        return &std::cout;
    if (s == &std::cerr)
        return &std::cerr;
    if (s == &std::clog)
        return &std::clog;
    return NULL;
}

static std::ios *any_stream(void *s)
{
    if (s == &std::cin)
        return &std::cin;
    return output_stream(s);
}

extern "C" void *QV_ostream_insert(void *os, int kind, const void *value, int count)
{
    std::ostream *out = output_stream(os);
    if (!out)
        return os;
    std::ostream &o = *out;
    switch (kind) {
    case QV_STREAM_char: o << *(const char *)value; break;
    case QV_STREAM_schar: o << *(const signed char *)value; break;
    case QV_STREAM_uchar: o << *(const unsigned char *)value; break;
    case QV_STREAM_short: o << *(const short *)value; break;
    case QV_STREAM_ushort: o << *(const unsigned short *)value; break;
    case QV_STREAM_int: o << *(const int *)value; break;
    case QV_STREAM_uint: o << *(const unsigned int *)value; break;
    case QV_STREAM_int64: o << *(const long long *)value; break;
    case QV_STREAM_uint64: o << *(const unsigned long long *)value; break;
    case QV_STREAM_float: o << *(const float *)value; break;
    case QV_STREAM_double: o << *(const double *)value; break;
    case QV_STREAM_bool: o << *(const bool *)value; break;
    case QV_STREAM_text:
        if (value)
            o << (const char *)value;
        else
            o.setstate(std::ios_base::badbit);
        break;
    case QV_STREAM_pointer: o << value; break;
    case QV_STREAM_block:
        if (value && count > 0)
            o.write((const char *)value, count);
        break;
    case QV_STREAM_endl: o << std::endl; break;
    case QV_STREAM_ends: o << std::ends; break;
    case QV_STREAM_flush: o.flush(); break;
    }
    return os;
}

// Returns 1 while the stream has not failed, else 0; QV_STREAM_get and
// QV_STREAM_peek return the character read or -1.
extern "C" int QV_istream_extract(void *is, int kind, void *target, int count)
{
    if (is != &std::cin)
        return kind == QV_STREAM_get || kind == QV_STREAM_peek ? -1 : 0;
    std::istream &in = std::cin;
    switch (kind) {
    case QV_STREAM_char: in >> *(char *)target; break;
    case QV_STREAM_schar: in >> *(signed char *)target; break;
    case QV_STREAM_uchar: in >> *(unsigned char *)target; break;
    case QV_STREAM_short: in >> *(short *)target; break;
    case QV_STREAM_ushort: in >> *(unsigned short *)target; break;
    case QV_STREAM_int: in >> *(int *)target; break;
    case QV_STREAM_uint: in >> *(unsigned int *)target; break;
    case QV_STREAM_int64: in >> *(long long *)target; break;
    case QV_STREAM_uint64: in >> *(unsigned long long *)target; break;
    case QV_STREAM_float: in >> *(float *)target; break;
    case QV_STREAM_double: in >> *(double *)target; break;
    case QV_STREAM_bool: in >> *(bool *)target; break;
    case QV_STREAM_text:
        // Bounded by the field width when one is set, as the host's is.
        if (target)
            in >> (char *)target;
        else
            in.setstate(std::ios_base::failbit);
        break;
    case QV_STREAM_line:
        if (target && count > 0)
            in.getline((char *)target, count);
        else
            in.setstate(std::ios_base::failbit);
        break;
    case QV_STREAM_get: return in.get();
    case QV_STREAM_peek: return in.peek();
    case QV_STREAM_ignore: in.ignore(count); break;
    case QV_STREAM_ws: in >> std::ws; break;
    }
    return in.fail() ? 0 : 1;
}

static const std::ios_base::iostate state_bits[3] = {
    std::ios_base::badbit, std::ios_base::eofbit, std::ios_base::failbit,
};

// Format state and stream state. Width, precision and fill return the old
// value and keep it when value is -1; the flag operations return 0.
extern "C" int QV_ios_control(void *s, int op, int value)
{
    std::ios *stream = any_stream(s);
    if (!stream)
        return 0;
    std::ios &io = *stream;
    int bits = 0;
    switch (op) {
    case QV_IOS_state:
        for (int i = 0; i < 3; i++)
            if (io.rdstate() & state_bits[i])
                bits |= 1 << i;
        return bits;
    case QV_IOS_clear: {
        std::ios_base::iostate state = std::ios_base::goodbit;
        for (int i = 0; i < 3; i++)
            if (value & (1 << i))
                state |= state_bits[i];
        io.clear(state);
        return 0;
    }
    case QV_IOS_width: return (int)(value < 0 ? io.width() : io.width(value));
    case QV_IOS_precision: return (int)(value < 0 ? io.precision() : io.precision(value));
    case QV_IOS_fill: return (unsigned char)(value < 0 ? io.fill() : io.fill((char)value));
    case QV_IOS_base:
        io.setf(value == 16 ? std::ios_base::hex : value == 8 ? std::ios_base::oct : std::ios_base::dec,
                std::ios_base::basefield);
        return 0;
    case QV_IOS_floatfield:
        io.setf(value == 1 ? std::ios_base::fixed : value == 2 ? std::ios_base::scientific
                                                                : std::ios_base::fmtflags(0),
                std::ios_base::floatfield);
        return 0;
    case QV_IOS_adjust:
        io.setf(value == 1 ? std::ios_base::left : value == 2 ? std::ios_base::internal : std::ios_base::right,
                std::ios_base::adjustfield);
        return 0;
    }
    std::ios_base::fmtflags flag;
    switch (op) {
    case QV_IOS_boolalpha: flag = std::ios_base::boolalpha; break;
    case QV_IOS_showpos: flag = std::ios_base::showpos; break;
    case QV_IOS_showbase: flag = std::ios_base::showbase; break;
    case QV_IOS_showpoint: flag = std::ios_base::showpoint; break;
    case QV_IOS_uppercase: flag = std::ios_base::uppercase; break;
    case QV_IOS_skipws: flag = std::ios_base::skipws; break;
    default: return 0;
    }
    if (value)
        io.setf(flag);
    else
        io.unsetf(flag);
    return 0;
}
#endif
