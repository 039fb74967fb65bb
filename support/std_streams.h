// Standard streams and stream objects shared with compiled programs.
#pragma once
#include <wchar.h>

// Native rows "getwchar" and "putwchar": one wide character from the
// library's standard input, or to its standard output.
extern "C" wint_t qv_getwchar(void);
extern "C" wint_t qv_putwchar(wchar_t c);

// Value kinds of QV_ostream_insert and QV_istream_extract, and operations of
// QV_ios_control. Keep in step with the numbers in data/include/iostream,
// which compiled programs pass.
enum {
    QV_STREAM_char = 0, QV_STREAM_schar, QV_STREAM_uchar, QV_STREAM_short, QV_STREAM_ushort,
    QV_STREAM_int, QV_STREAM_uint, QV_STREAM_int64, QV_STREAM_uint64, QV_STREAM_float,
    QV_STREAM_double, QV_STREAM_bool, QV_STREAM_text, QV_STREAM_pointer, QV_STREAM_block,
    QV_STREAM_endl, QV_STREAM_ends, QV_STREAM_flush, QV_STREAM_line, QV_STREAM_get,
    QV_STREAM_peek, QV_STREAM_ignore, QV_STREAM_ws
};
enum {
    QV_IOS_state = 0, QV_IOS_clear, QV_IOS_width, QV_IOS_precision, QV_IOS_fill, QV_IOS_base,
    QV_IOS_floatfield, QV_IOS_adjust, QV_IOS_boolalpha, QV_IOS_showpos, QV_IOS_showbase,
    QV_IOS_showpoint, QV_IOS_uppercase, QV_IOS_skipws
};
