// Trace lines: a text and five values drawn as one line at the top of the
// screen (ppoo0, ppoo1, wppoo0, wppoo1).
#pragma once

enum {
    TRACE_LINE_LEN = 512,   // characters drawn per line
    TRACE_TEXT_MAX = 510,   // characters taken from the text
    TRACE_FIELD_SIZE = 100, // bytes per number field
    TRACE_WORK_SIZE = TRACE_LINE_LEN + 5 * TRACE_FIELD_SIZE
};

// Values of one trace line; dd is an integer for line 0 and a double for
// line 1.
struct TRACE_VALUES {
    long long aa, bb, cc, dd, ee;
    double ddDouble;
    int ddIsDouble;
};

// Lays out one line in work (TRACE_WORK_SIZE bytes): text (NULL reads as
// "null"), the values and the counter, padded with blanks; the line is the
// first TRACE_LINE_LEN bytes of work (no terminator).
void build_trace_line(char *work, const char *text, const TRACE_VALUES *values, int counter);

// Next counter value of line 0 or 1 (the value before it is raised).
int next_trace_counter(int lineNo);

// Draws len characters at y; the default draws on the desktop.
typedef void (*trace_line_drawer)(int y, const char *line, int len);
// Replaces the drawer (tests capture the line); NULL restores the default.
void set_trace_line_drawer(trace_line_drawer drawer);
