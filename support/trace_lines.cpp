// Trace lines for debugging: a text with five values and a call counter,
// laid out as 512 characters and drawn directly on the desktop.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"
#include "support/trace_lines.h"

enum { LINE1_Y = 16 };

static volatile LONG trace_counters[2];

int next_trace_counter(int lineNo)
{
    return (int)InterlockedIncrement(&trace_counters[lineNo ? 1 : 0]) - 1;
}

static void draw_on_desktop(int y, const char *line, int len)
{
    HDC dc = GetDC(NULL);
    if (!dc)
        return;
    TextOutA(dc, 0, y, line, len);
    ReleaseDC(NULL, dc);
}

static trace_line_drawer line_drawer = draw_on_desktop;

void set_trace_line_drawer(trace_line_drawer drawer)
{
    line_drawer = drawer ? drawer : draw_on_desktop;
}

static void write_decimal(char *field, long long value)
{
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int out = 0;
    if (value < 0)
        field[out++] = '-';
    while (n)
        field[out++] = digits[--n];
    field[out] = 0;
}

static void write_hex(char *field, long long value)
{
    static const char hex[] = "0123456789abcdef";
    char digits[20];
    int n = 0;
    unsigned long long bits = (unsigned long long)value;
    do {
        digits[n++] = hex[bits & 15];
        bits >>= 4;
    } while (bits);
    int out = 0;
    while (n)
        field[out++] = digits[--n];
    field[out] = 0;
}

void build_trace_line(char *work, const char *text, const TRACE_VALUES *values, int counter)
{
    char *aa = work + TRACE_LINE_LEN;
    char *bb = aa + TRACE_FIELD_SIZE;
    char *cc = bb + TRACE_FIELD_SIZE;
    char *dd = cc + TRACE_FIELD_SIZE;
    char *ee = dd + TRACE_FIELD_SIZE;
    write_decimal(aa, values->aa);
    write_decimal(bb, values->bb);
    write_decimal(cc, values->cc);
    write_decimal(dd, values->dd);
    write_hex(ee, values->ee);

    if (!text)
        text = "null";
    int len = (int)strnlen(text, TRACE_TEXT_MAX);
    memcpy(work, text, len);

    // A double of the largest magnitude takes over 300 characters.
    char tail[1024];
    int tailLen;
    if (values->ddIsDouble)
        tailLen = snprintf(tail, sizeof tail, "    %s   %s   %s   %f   %s --------------- %d", aa, bb, cc,
                           values->ddDouble, ee, counter);
    else
        tailLen = snprintf(tail, sizeof tail, "    %s   %s   %s   %s   %s --------------- %d", aa, bb, cc, dd,
                           ee, counter);
    if (tailLen < 0)
        tailLen = 0;
    if (tailLen > (int)sizeof tail - 1)
        tailLen = (int)sizeof tail - 1;
    if (tailLen > TRACE_LINE_LEN - len)
        tailLen = TRACE_LINE_LEN - len;
    memcpy(work + len, tail, tailLen);
    len += tailLen;
    memset(work + len, ' ', TRACE_LINE_LEN - len);
}

static void trace_line(int lineNo, const char *text, const TRACE_VALUES *values)
{
    int counter = next_trace_counter(lineNo);
    char *work = (char *)malloc(TRACE_WORK_SIZE);
    if (!work)
        return;
    build_trace_line(work, text, values, counter);
    line_drawer(lineNo ? LINE1_Y : 0, work, TRACE_LINE_LEN);
    free(work);
}

// The text of a wide trace line in the ANSI code page, or NULL (drawn as
// "null") when it cannot be converted; the caller frees it.
static char *trace_text_from_wide(const wchar_t *text)
{
    if (!text)
        return NULL;
    size_t units = wcslen(text);
    if (units > 0x3FFFFFFF)
        return NULL;
    int size = (int)(2 * units + 2);
    char *ansi = (char *)malloc(size);
    if (!ansi)
        return NULL;
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, size, NULL, NULL) == 0) {
        free(ansi);
        return NULL;
    }
    return ansi;
}

static void wide_trace_line(int lineNo, const wchar_t *text, const TRACE_VALUES *values)
{
    char *ansi = trace_text_from_wide(text);
    trace_line(lineNo, ansi, values);
    free(ansi);
}

extern "C" void ppoo0(const char *lptr, long long aa, long long bb, long long cc, long long dd, long long ee)
{
    TRACE_VALUES values = {aa, bb, cc, dd, ee, 0.0, 0};
    trace_line(0, lptr, &values);
}

extern "C" void ppoo1(const char *lptr, long long aa, long long bb, long long cc, double dd, long long ee)
{
    TRACE_VALUES values = {aa, bb, cc, 0, ee, dd, 1};
    trace_line(1, lptr, &values);
}

extern "C" void wppoo0(const wchar_t *lptr, long long aa, long long bb, long long cc, long long dd, long long ee)
{
    TRACE_VALUES values = {aa, bb, cc, dd, ee, 0.0, 0};
    wide_trace_line(0, lptr, &values);
}

extern "C" void wppoo1(const wchar_t *lptr, long long aa, long long bb, long long cc, double dd, long long ee)
{
    TRACE_VALUES values = {aa, bb, cc, 0, ee, dd, 1};
    wide_trace_line(1, lptr, &values);
}
