// Standard streams and stream objects shared with compiled programs.
#pragma once
#include <wchar.h>

// Native rows "getwchar" and "putwchar": one wide character from the
// library's standard input, or to its standard output.
extern "C" wint_t qv_getwchar(void);
extern "C" wint_t qv_putwchar(wchar_t c);
