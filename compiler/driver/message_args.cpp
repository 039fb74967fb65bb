// Message argument texts: for every message number, the kinds of the values
// its template receives, how each raw argument of QV_compile_err is spelled,
// and which declaration notes follow; plus the template filler, which takes
// typed values so that a template can never read an argument it was not
// given, and the operator, subject and kind-word spellers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "runtime/install_folder.h"

/* ------------------------------------------------------------------------
 * Kinds of the values per message number ('s' text, 'd' number), in order.
 * Every number that the compiler and the image builder report has a row;
 * the message file's templates must take a prefix of these values.
 */
typedef struct MSG_KINDS_ROW {
    short errNo;
    const char *kinds;
} MSG_KINDS_ROW;

// Rows must stay in ascending number order, because message_value_kinds halves the range to find
// one and would miss a row out of place. An empty string is a real row whose message takes no
// values, which differs from having no row. The length of the string is also the exact count of
// values build_message_values returns.
static const MSG_KINDS_ROW kinds_table[] = {
    { 1001, "sd" },
    { 1004, "" },
    { 1016, "" },
    { 1017, "" },
    { 1018, "" },
    { 1019, "" },
    { 1020, "" },
    { 1021, "sd" },
    { 1026, "" },
    { 1070, "ds" },
    { 1071, "" },
    { 1075, "" },
    { 1076, "s" },
    { 1083, "sd" },
    { 1084, "s" },
    { 1085, "sd" },
    { 1104, "s" },
    { 1106, "s" },
    { 1108, "s" },
    { 1109, "sd" },
    { 1111, "d" },
    { 1128, "d" },
    { 1189, "sd" },
    { 1202, "sd" },
    { 1203, "sd" },
    { 2001, "" },
    { 2005, "s" },
    { 2006, "s" },
    { 2007, "" },
    { 2009, "s" },
    { 2010, "sd" },
    { 2011, "ssd" },
    { 2012, "" },
    { 2014, "" },
    { 2015, "" },
    { 2020, "ss" },
    { 2021, "sdd" },
    { 2022, "dd" },
    { 2027, "sd" },
    { 2028, "ssd" },
    { 2033, "sdd" },
    { 2034, "sd" },
    { 2036, "sd" },
    { 2037, "sd" },
    { 2038, "ss" },
    { 2039, "ssd" },
    { 2040, "sssd" },
    { 2041, "sdd" },
    { 2045, "sd" },
    { 2046, "sd" },
    { 2048, "sd" },
    { 2051, "s" },
    { 2052, "sd" },
    { 2057, "d" },
    { 2058, "d" },
    { 2059, "sd" },
    { 2060, "ssd" },
    { 2061, "sd" },
    { 2062, "sd" },
    { 2063, "sd" },
    { 2064, "sd" },
    { 2065, "sd" },
    { 2070, "sd" },
    { 2071, "sd" },
    { 2075, "ssd" },
    { 2078, "d" },
    { 2079, "sss" },
    { 2082, "sd" },
    { 2084, "sd" },
    { 2085, "sd" },
    { 2086, "sd" },
    { 2087, "sd" },
    { 2090, "sd" },
    { 2093, "sd" },
    { 2094, "sd" },
    { 2095, "sd" },
    { 2097, "sddd" },
    { 2100, "sd" },
    { 2102, "sd" },
    { 2103, "" },
    { 2105, "sd" },
    { 2106, "ssd" },
    { 2107, "" },
    { 2108, "" },
    { 2109, "d" },
    { 2110, "" },
    { 2111, "" },
    { 2113, "" },
    { 2115, "sd" },
    { 2117, "sdd" },
    { 2118, "d" },
    { 2124, "" },
    { 2130, "" },
    { 2133, "sd" },
    { 2143, "ssd" },
    { 2144, "" },
    { 2146, "ssd" },
    { 2149, "sd" },
    { 2150, "sdd" },
    { 2151, "" },
    { 2153, "d" },
    { 2160, "" },
    { 2161, "" },
    { 2166, "sddd" },
    { 2171, "ssd" },
    { 2177, "d" },
    { 2181, "sd" },
    { 2182, "sd" },
    { 2189, "sd" },
    { 2196, "s" },
    { 2199, "s" },
    { 2200, "d" },
    { 2205, "sd" },
    { 2206, "sd" },
    { 2207, "sd" },
    { 2208, "s" },
    { 2227, "sd" },
    { 2228, "sd" },
    { 2229, "sssd" },
    { 2233, "sssd" },
    { 2239, "sd" },
    { 2244, "sd" },
    { 2246, "sd" },
    { 2247, "sssd" },
    { 2248, "sssd" },
    { 2252, "sd" },
    { 2253, "sd" },
    { 2255, "" },
    { 2258, "sd" },
    { 2259, "s" },
    { 2270, "s" },
    { 2275, "sd" },
    { 2276, "ss" },
    { 2280, "sd" },
    { 2283, "ss" },
    { 2296, "ssd" },
    { 2297, "ssd" },
    { 2300, "ss" },
    { 2332, "s" },
    { 2338, "s" },
    { 2350, "sd" },
    { 2352, "sd" },
    { 2360, "sd" },
    { 2361, "sd" },
    { 2362, "ss" },
    { 2369, "s" },
    { 2371, "sddd" },
    { 2373, "ssd" },
    { 2374, "sd" },
    { 2377, "ssd" },
    { 2385, "sd" },
    { 2386, "sddd" },
    { 2400, "ddd" },
    { 2403, "s" },
    { 2404, "s" },
    { 2411, "ss" },
    { 2414, "sd" },
    { 2420, "s" },
    { 2422, "s" },
    { 2423, "s" },
    { 2430, "s" },
    { 2433, "ssd" },
    { 2437, "sd" },
    { 2438, "sd" },
    { 2440, "sssd" },
    { 2447, "" },
    { 2450, "ss" },
    { 2451, "sd" },
    { 2457, "" },
    { 2460, "ss" },
    { 2466, "sd" },
    { 2485, "s" },
    { 2500, "ss" },
    { 2501, "sd" },
    { 2502, "s" },
    { 2504, "sd" },
    { 2507, "s" },
    { 2509, "ssd" },
    { 2511, "ssd" },
    { 2512, "ssd" },
    { 2513, "sss" },
    { 2516, "sd" },
    { 2523, "sd" },
    { 2524, "s" },
    { 2528, "" },
    { 2530, "s" },
    { 2531, "ssd" },
    { 2533, "ssd" },
    { 2534, "s" },
    { 2535, "sd" },
    { 2537, "s" },
    { 2548, "sdd" },
    { 2552, "sd" },
    { 2555, "ss" },
    { 2561, "s" },
    { 2562, "s" },
    { 2570, "sd" },
    { 2571, "ss" },
    { 2573, "sdd" },
    { 2575, "sd" },
    { 2577, "s" },
    { 2584, "sss" },
    { 2589, "sd" },
    { 2597, "sd" },
    { 2598, "" },
    { 2600, "sd" },
    { 2612, "s" },
    { 2614, "ss" },
    { 2628, "ss" },
    { 2631, "ssd" },
    { 2632, "ssd" },
    { 2633, "ssd" },
    { 2652, "ss" },
    { 2653, "sd" },
    { 2659, "s" },
    { 2660, "sddd" },
    { 2661, "s" },
    { 2662, "sd" },
    { 2663, "sddd" },
    { 2664, "sdssd" },
    { 2665, "s" },
    { 2668, "s" },
    { 2676, "ssd" },
    { 2677, "ssd" },
    { 2720, "sd" },
    { 2723, "ss" },
    { 2724, "sd" },
    { 2734, "sd" },
    { 2752, "s" },
    { 2753, "sd" },
    { 2756, "s" },
    { 2757, "sd" },
    { 2758, "sd" },
    { 2761, "ssd" },
    { 2764, "ss" },
    { 2766, "sd" },
    { 2778, "" },
    { 2783, "ssd" },
    { 2786, "sd" },
    { 2787, "sd" },
    { 2801, "sd" },
    { 2803, "sd" },
    { 2804, "sd" },
    { 2805, "sd" },
    { 2807, "sd" },
    { 2815, "" },
    { 2817, "" },
    { 2819, "sd" },
    { 2821, "" },
    { 2824, "" },
    { 2825, "sd" },
    { 2835, "s" },
    { 2870, "sd" },
    { 2871, "s" },
    { 2873, "s" },
    { 2875, "sd" },
    { 2881, "sd" },
    { 2893, "s" },
    { 2898, "s" },
    { 2899, "" },
    { 2903, "sddd" },
    { 2913, "sd" },
    { 2923, "sssd" },
    { 2953, "sddd" },
    { 2955, "sd" },
    { 2973, "sdsd" },
    { 2974, "sdsd" },
    { 2975, "sdsd" },
    { 2976, "sddd" },
    { 2977, "sddd" },
    { 2988, "sd" },
    { 2991, "s" },
    { 2993, "sdsd" },
    { 2995, "sd" },
    { 2999, "sd" },
    { 3007, "sd" },
    { 3121, "sd" },
    { 3168, "s" },
    { 3210, "sd" },
    { 3246, "ssd" },
    { 3312, "s" },
    { 3430, "" },
    { 3480, "sd" },
    { 3481, "s" },
    { 3483, "s" },
    { 3487, "ss" },
    { 3488, "s" },
    { 3489, "s" },
    { 3490, "sd" },
    { 3493, "sd" },
    { 3515, "sd" },
    { 3520, "sd" },
    { 3525, "s" },
    { 3530, "s" },
    { 3531, "sd" },
    { 3535, "s" },
    { 3543, "sd" },
    { 3546, "sd" },
    { 3551, "sdd" },
    { 3602, "s" },
    { 3668, "s" },
    { 3855, "ss" },
    { 3860, "sssd" },
    { 4002, "sdd" },
    { 4003, "sdd" },
    { 4005, "s" },
    { 4006, "" },
    { 4028, "dss" },
    { 4029, "sd" },
    { 4067, "s" },
    { 4068, "sdd" },
    { 4081, "s" },
    { 4084, "" },
    { 4085, "" },
    { 4086, "" },
    { 4087, "" },
    { 4088, "" },
    { 4090, "" },
    { 4091, "sssd" },
    { 4092, "" },
    { 4100, "sd" },
    { 4101, "sd" },
    { 4102, "sd" },
    { 4103, "sd" },
    { 4114, "sd" },
    { 4129, "s" },
    { 4145, "s" },
    { 4172, "" },
    { 4178, "s" },
    { 4182, "sdd" },
    { 4187, "sd" },
    { 4188, "sd" },
    { 4189, "sd" },
    { 4229, "" },
    { 4259, "sd" },
    { 4369, "sss" },
    { 4518, "sd" },
    { 4551, "sd" },
    { 4552, "sd" },
    { 4608, "sd" },
    { 4614, "sddd" },
    { 4616, "sd" },
    { 4617, "dd" },
    { 4618, "" },
    { 4700, "sddd" },
    { 4701, "sd" },
    { 4715, "sd" },
    { 4716, "sd" },
    { 4799, "s" },
    { 4900, "sd" },
    { 4901, "sd" },
    { 4903, "sd" },
    { 4904, "sd" },
    { 4907, "d" },
    { 4908, "" },
    { 4909, "sd" },
    { 4912, "s" },
    { 5000, "" },
    { 5001, "" },
    { 5002, "" },
    { 5003, "" },
    { 5004, "" },
    { 5005, "" },
    { 5006, "" },
    { 5007, "" },
    { 5008, "" },
    { 5009, "" },
    { 5010, "" },
    { 5011, "" },
    { 5012, "" },
    { 5013, "" },
    { 5014, "" },
    { 6000, "sds" },
    { 6001, "sds" },
    { 6002, "sds" },
    { 6003, "" },
    { 6004, "s" },
    { 6007, "" },
    { 6008, "" },
    { 6009, "" },};

#define KINDS_ROWS ((int)(sizeof kinds_table / sizeof kinds_table[0]))

const char *message_value_kinds(int errNo)
{
    // Both bounds are inclusive, so the search ends when lo passes hi. With lo 0 and hi 9, mid is
    // 4; a too small number there moves lo to 5, a too large one moves hi to 3.
    int lo = 0, hi = KINDS_ROWS - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (kinds_table[mid].errNo == errNo)
            return kinds_table[mid].kinds;
        if (kinds_table[mid].errNo < errNo)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // NULL means the number has no row, and build_message_values turns it into -1. A listed number
    // without values gives "" instead, so callers must not treat the two alike.
    return NULL;
}

// Lets a caller walk the whole table: start at i = 0 and go on until the result is 0. Either
// output pointer may be null when that part is not wanted, and neither is written for an index out
// of range.
int message_kinds_row(int i, int *errNo, const char **kinds)
{
    if (i < 0 || i >= KINDS_ROWS)
        return 0;
    if (errNo) *errNo = kinds_table[i].errNo;
    if (kinds) *kinds = kinds_table[i].kinds;
    return 1;
}

/* ------------------------------------------------------------------------
 * Template filler
 */

// Parses the conversion at t (just after '%'); returns its length and the
// conversion letter in *conv, 0 for an incomplete one.
static int parse_conversion(const char *t, char *conv)
{
    int i = 0;
    // The test of t[i] comes first because strchr also matches the terminating zero, which would
    // carry the loop past the end of the template.
    while (t[i] && strchr("-+ #0", t[i]))
        i++;
    while (t[i] >= '0' && t[i] <= '9')
        i++;
    // A dot without digits is accepted as a precision. A '*' is not read as a width or precision,
    // so it ends up as the conversion letter, which conversion_kind answers with '?'.
    if (t[i] == '.') {
        i++;
        while (t[i] >= '0' && t[i] <= '9')
            i++;
    }
    while (t[i] == 'h' || t[i] == 'l' || t[i] == 'I' || t[i] == 'L' || t[i] == 'z' ||
           (t[i] >= '0' && t[i] <= '9' && i > 0 && t[i - 1] == 'I'))
        i++;
    // The length stops before the terminator, so a caller that skips by it lands on the zero and
    // not beyond. For "%5" at the end of a template this returns 1 with *conv 0.
    if (t[i] == 0) {
        *conv = 0;
        return i;
    }
    *conv = t[i];
    // The length includes the conversion letter but not the '%'. For "%-8.3ld" the text after '%'
    // is "-8.3ld", so i stops at 5 on 'd' and 6 is returned.
    return i + 1;
}

// Reduces a conversion letter to the kinds used in kinds_table. Characters count as numbers, and
// whatever is not listed, such as 'f', 'p', 'n' or an incomplete conversion, gives '?', which the
// filler copies as plain text.
static char conversion_kind(char c)
{
    if (c == 's')
        return 's';
    // The check of c keeps a zero from matching the terminator of the letter list and passing for
    // a number.
    if (c && strchr("diuxXoc", c))
        return 'd';
    return '?';
}

// Lists the kinds a template asks for, in order, so that they can be compared with a row of
// kinds_table. "%s(%d) 5%%" gives 's', 'd' and returns 2. The array gets no terminating zero; a
// null template returns 0, and more than max conversions return -1 with the first max kinds
// already stored.
int template_conversion_kinds(const char *tmpl, char *kinds, int max)
{
    int n = 0;
    for (const char *t = tmpl; t && *t; t++) {
        if (*t != '%')
            continue;
        if (t[1] == '%') {
            t++;
            continue;
        }
        char conv;
        int len = parse_conversion(t + 1, &conv);
        if (n >= max)
            return -1;
        // A conversion that is not served is still recorded, as '?', so that it shows up as a
        // mismatch and is not passed over.
        kinds[n++] = conversion_kind(conv);
        // This leaves t on the last character of the conversion; the step of the loop then moves
        // past it. An incomplete conversion therefore ends on the terminator.
        t += len;
    }
    return n;
}

// Appends at *o and cuts what does not fit, keeping one byte free for the terminator, which the
// caller writes. With size 10 and *o at 6, at most 3 bytes are copied.
static void put_bytes(char *out, int size, int *o, const char *s, int n)
{
    if (n > size - 1 - *o)
        n = size - 1 - *o;
    if (n > 0) {
        memcpy(out + *o, s, (size_t)n);
        *o += n;
    }
}

// Fills the template from typed values and returns the length of the text, without the terminator.
// With a usable buffer the result is always terminated, and text that does not fit is cut. The
// kind stored in the value decides how it is printed, not the letter in the template.
int format_message_template(char *out, int size, const char *tmpl, const MSG_VALUE *values,
                            int count)
{
    if (out == NULL || size <= 0)
        return 0;
    int o = 0, next = 0;
    out[0] = 0;
    if (tmpl == NULL)
        return 0;
    const char *t = tmpl;
    while (*t && o < size - 1) {
        // Plain text is copied as one run up to the next '%' or to the end of the template.
        if (*t != '%') {
            const char *e = strchr(t, '%');
            int n = e ? (int)(e - t) : (int)strlen(t);
            put_bytes(out, size, &o, t, n);
            t += n;
            continue;
        }
        if (t[1] == '%') {
            put_bytes(out, size, &o, "%", 1);
            t += 2;
            continue;
        }
        char conv;
        // Here len counts the '%' as well, so t + len is the first character after the conversion.
        int len = 1 + parse_conversion(t + 1, &conv);
        char kind = conversion_kind(conv);
        // The limit of 24 on the length keeps the rebuilt conversion well inside spec, which holds
        // 32 bytes.
        if (kind == '?' || next >= count || len > 24) {
            // Not a conversion this filler serves, or no value left for it:
            // the text stays as it is.
            put_bytes(out, size, &o, t, len);
            t += len;
            // A text or number conversion uses up its place even when it is copied as text, so
            // later conversions still get the values meant for them. A conversion of unknown kind
            // has no place in the values and uses up none.
            if (kind != '?')
                next++;
            continue;
        }
        // The flags, width and precision of the conversion, without length
        // modifiers, applied to the value in its own kind.
        char spec[32];
        int s = 0;
        // Stops before the conversion letter, which is added below once the kind of the value is
        // known, and leaves room for that letter and the terminator.
        for (int i = 0; i < len - 1 && s < (int)sizeof spec - 3; i++) {
            char c = t[i];
            // Length modifiers are dropped because the number is passed in its own type, whatever
            // size the template names. "%ld" becomes "%d".
            if (i > 0 && (c == 'h' || c == 'l' || c == 'I' || c == 'L' || c == 'z'))
                continue;
            spec[s++] = c;
        }
        const MSG_VALUE *v = &values[next++];
        char piece[QV_MSG_PIECE_MAX + 1];
        int n;
        // The letter is forced to fit the value, so a mismatch prints something readable and never
        // takes a number for a pointer. A text "ab" under "%5d" is printed with "%5s", and the
        // number 7 under "%-4s" with "%-4d".
        if (v->isText) {
            spec[s++] = 's';
            spec[s] = 0;
            n = snprintf(piece, sizeof piece, spec, v->text ? v->text : "");
        } else {
            // A number keeps the letter of its template, so "%x" still prints hexadecimal; only
            // 's' is replaced by 'd'.
            spec[s++] = kind == 's' ? 'd' : conv;
            spec[s] = 0;
            n = snprintf(piece, sizeof piece, spec, v->num);
        }
        if (n < 0)
            n = 0;
        // snprintf returns the length the full text would have had. Without this limit a long
        // value would make put_bytes read past the end of piece.
        if (n > (int)sizeof piece - 1)
            n = (int)sizeof piece - 1;
        put_bytes(out, size, &o, piece, n);
        t += len;
    }
    // There is room for this byte because put_bytes stops at size - 1.
    out[o] = 0;
    return o;
}

/* ------------------------------------------------------------------------
 * Spellers used only by message arguments
 */
void spell_operator(int number, char *area, int size)
{
    // Texts of 0 to 16 come from this table: the character at the number's
    // place, doubled for 8 and 9, followed by "=" for 12 to 15; MOD is "%%"
    // so that a later printf-style output shows one '%'.
    static const char ops[] = "+-*/%&^|<><><>=!=";
    if (area == NULL || size <= 0)
        return;
    area[0] = 0;
    if (number >= 0 && number <= 16) {
        // At most two characters and the terminator are stored. Number 0 gives "+", 8 gives "<<",
        // 10 gives "<", 12 gives "<=", 14 gives "==" and 16 gives a single "=".
        char t[4];
        int n = 0;
        t[n++] = ops[number];
        if (number == 8 || number == 9)
            t[n++] = ops[number];
        if (number >= 12 && number <= 15)
            t[n++] = '=';
        if (number == 4)
            t[n++] = '%';
        t[n] = 0;
        snprintf(area, (size_t)size, "%s", t);
        return;
    }
    // Numbers 17 to 21 have fixed texts. Anything above is taken as a message number whose line
    // supplies the text, and a negative number leaves area empty.
    const char *text = NULL;
    switch (number) {
    case 17: text = QV_get_cname_byval(QV_KEYWORD_return - QV_KEYW_BASE); break;
    case 18: text = ":"; break;
    case 19: text = ".*"; break;
    case 20: text = "&&"; break;
    case 21: text = "||"; break;
    default: break;
    }
    if (text != NULL)
        snprintf(area, (size_t)size, "%s", text);
    else if (number > 21)
        QV_GetMsgLine(number, area, size);
}

// Spells the thing a message is about, where id is either a marker that says how to read second or
// a keyword itself. The result may be a keyword text and not area, so callers must use the
// returned pointer and not look into area.
const char *spell_subject(QVPP *edt, int id, int second, int errNo, char *area, int size)
{
    if (area == NULL || size <= 0)
        return "";
    area[0] = 0;
    // With this marker second is a name id. An id at or above the marker is no real name and gets
    // the anonymous spelling.
    if (id == QV_KEYW_hasName_noDef) {
        if (second <= QV_KEYW_hasName_noDef - 1)
            QV_compile_get_name_varpos(edt, second, area, size, 0);
        else
            spell_anonymous_name(QV_KEYW_hasName_noDef, area, 0, size);
        return area;
    }
    // Here id itself is the keyword and second is not used. A row beyond the keyword table gives
    // an empty text.
    if (id >= QV_KEYW_BASE) {
        int row = id - QV_KEYW_BASE;
        return row < QV_KEYWORD_COUNT ? QV_get_cname_byval(row) : "";
    }
    // Below the marker second is a record position, not a name id, so the name is looked up
    // through the record.
    if (id < QV_KEYW_hasName_noDef) {
        QV_compile_get_name_parapos(edt, second, area, size, 0);
        return area;
    }
    // What is left lies above the marker and below QV_KEYW_BASE. build_message_values passes its
    // raw third argument as errNo, or 0 for 2079, so this is not the number of the message being
    // built.
    if (errNo >= 6000)
        QV_GetMsgLine(errNo, area, size);
    else
        spell_anonymous_name(QV_KEYW_noName, area, 0, size);
    return area;
}

// Writes the words for a kind number and returns their length. The kind is chosen by the caller,
// while attr refines it with signed, long, bool, wchar_t or nullptr. Without attr these details
// are read from the record at vParapos, if that is a valid position.
int spell_kind_name(QVPP *edt, int kind, char *area, int size, int vParapos, const QV_VAR_ATTR *attr)
{
    if (area == NULL || size <= 0)
        return 0;
    QV_VAR_ATTR made;
    // The record must lie wholly inside the table before it is read. The attribute is built in a
    // local that serves until the function ends.
    if (attr == NULL && vParapos != 0 && edt != NULL && edt->qv_sTable != NULL && vParapos > 0 &&
        vParapos + VAR_BLANK_HEAD <= edt->qv_stable_cnt) {
        memset(&made, 0, sizeof made);
        QV_compile_parapos_to_pattr(edt, vParapos, &made);
        attr = &made;
    }
    int n = 0;
    area[0] = 0;
// Adds a word whole or not at all, so a small area loses words but never holds half of one, and
// the text stays terminated. With size 8, "signed " fits with its 7 characters, and a following
// "char" is left out.
#define PUT(s) do { int l_ = (int)strlen(s); if (n + l_ < size) { memcpy(area + n, s, (size_t)l_); n += l_; area[n] = 0; } } while (0)
    int cls = attr ? attr->varStructpos : 0;
    // The value -1 matches none of the base types tested below, so without an attribute only the
    // plain kind names are used.
    int base = attr ? attr->varBaseType : -1;
    unsigned int st = attr ? attr->varState : 0;
    int isLong = (st & QV_VSTATE_long) != 0;
    if (attr && kind != QV_VAR_template && (st & QV_VSTATE_signed))
        PUT("signed ");
    switch (kind) {
    case 0: PUT("char"); break;
    // bool shares kind 1 with unsigned char, and wchar_t shares kind 3 with unsigned short. The
    // special name needs both the class marker and the matching base type in the attribute.
    case 1: PUT(cls == QV_VTYPE_bool && base == 1 ? "bool" : "unsigned char"); break;
    case 2: PUT("short"); break;
    case 3: PUT(cls == QV_VTYPE_wchar_t && base == 3 ? "wchar_t" : "unsigned short"); break;
    case 4:
        if (cls == QV_VTYPE_NULLptr && base == 4) PUT("decltype(nullptr)");
        else PUT(isLong ? "long" : "int");
        break;
    case 5: PUT("unsigned "); PUT(isLong ? "long" : "int"); break;
    case 6: PUT("int64"); break;
    case 7: PUT("unsigned int64"); break;
    case 8: PUT(isLong ? "long double" : "double"); break;
    case 9: PUT("float"); break;
    case 11: PUT("void"); break;
    case 14: PUT("struct"); break;
    case 15: PUT("union"); break;
    case 16: PUT("class"); break;
    case 18: PUT("enum"); break;
    case 20:
        PUT("template ");
        // The second word is tried only with 32 bytes left; otherwise the text stays "template ".
        if (size - n >= 32) {
            if (vParapos > 0 && edt != NULL && edt->qv_sTable != NULL &&
                vParapos + VAR_BLANK_HEAD <= edt->qv_stable_cnt) {
                int tf = QV_VAR_FIELD(edt, vParapos, VAR_TEMPisFuncpos, unsigned char);
                unsigned int s = GET_PARA_STATE(edt, vParapos);
                if (tf == TEMP_IS_FUNC) PUT("function");
                else if (tf == TEMP_IS_USING) PUT("=");
                else if (s & QV_VSTATE_temp_is_class) PUT("class");
                else if (s & QV_VSTATE_temp_is_struct) PUT("struct");
                else PUT("union");
            } else {
                // Without a readable record the kind of template is unknown, and "struct" is the
                // fallback.
                PUT("struct");
            }
        }
        break;
    case 21: PUT("friend class"); break;
    case 22: PUT("typename"); break;
    case 23: {
        char t[16];
        // Only the low byte of the field is shown, so the number runs from 0 to 255 and the text
        // fits in t.
        int mac = (vParapos > 0 && edt != NULL && edt->qv_sTable != NULL &&
                   vParapos + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
                      ? QV_VAR_FIELD(edt, vParapos, VAR_MacPos, int) & 0xFF : 0;
        snprintf(t, sizeof t, "mac(%d)", mac);
        PUT(t);
        break;
    }
    case 24: PUT("pos"); break;
    case 25: PUT("using"); break;
    case 26: PUT("using namespace"); break;
    case 30: PUT("namespace"); break;
    // Kind numbers without a word add nothing, which may leave the text empty or just "signed ".
    default: break;
    }
#undef PUT
    return n;
}

/* ------------------------------------------------------------------------
 * Spelling of the raw arguments
 */
#define ARGDATA_SIZE 88
#define SMALL_TEXTS 6

// Collects the values of one message. The cursors used and smallUsed hand out work areas, n counts
// the values added so far, and kinds tells add_raw how to read the next one.
typedef struct MSG_BUILD {
    QVPP *edt;
    char **areas;
    int areaSize;
    int used;               // work areas taken
    char small[SMALL_TEXTS][80];
    int smallUsed;
    const char *kinds;
    MSG_VALUE *v;
    int n;
} MSG_BUILD;

// Hands out the caller's three areas in turn. A fourth request gets the last area again and
// overwrites its text, so a message may spell at most three long values.
static char *big_area(MSG_BUILD *b)
{
    char *a = b->areas[b->used < 3 ? b->used : 2];
    if (b->used < 3)
        b->used++;
    a[0] = 0;
    return a;
}

// Works like big_area for short texts of up to 79 characters; once the supply is used up, the last
// one is shared.
static char *small_area(MSG_BUILD *b)
{
    char *a = b->small[b->smallUsed < SMALL_TEXTS ? b->smallUsed : SMALL_TEXTS - 1];
    if (b->smallUsed < SMALL_TEXTS)
        b->smallUsed++;
    a[0] = 0;
    return a;
}

// Stores the pointer and not a copy of the characters, which is why two texts of one message need
// different work areas. Values beyond MSG_MAX_VALUES are dropped.
static void add_text(MSG_BUILD *b, const char *t)
{
    if (b->n < MSG_MAX_VALUES) {
        b->v[b->n].isText = 1;
        b->v[b->n].text = t ? t : "";
        b->v[b->n].num = 0;
        b->n++;
    }
}

static void add_num(MSG_BUILD *b, int x)
{
    if (b->n < MSG_MAX_VALUES) {
        b->v[b->n].isText = 0;
        b->v[b->n].num = x;
        b->v[b->n].text = NULL;
        b->n++;
    }
}

// An argument passed as it is, in the kind the table gives its place.
static void add_raw(MSG_BUILD *b, intptr_t a)
{
    // The count of values added so far selects the kind, so the values of a message must be added
    // in the order of its row. In "sd" the first raw argument is read as a text pointer and the
    // second as a number. Past the end of the row a number is assumed.
    char k = b->kinds && (int)strlen(b->kinds) > b->n ? b->kinds[b->n] : 'd';
    if (k == 's')
        add_text(b, a ? (const char *)a : "");
    else
        add_num(b, (int)a);
}

// Position 0 means no record, and the head of the record must lie inside the table. The sum is
// unsigned so that a huge position cannot overflow a signed integer.
static int record_ok(QVPP *edt, int pos)
{
    return edt != NULL && edt->qv_sTable != NULL && pos > 0 &&
           (unsigned int)pos + VAR_BLANK_HEAD <= (unsigned int)edt->qv_stable_cnt;
}

// Takes a record position, whereas id_name takes a name id. The two are not interchangeable,
// although both arrive as plain integers. Position 0 gives an empty text but still uses up a work
// area.
static const char *name_of(MSG_BUILD *b, intptr_t pos)
{
    char *a = big_area(b);
    if (pos != 0)
        QV_compile_get_name_parapos(b->edt, (int)pos, a, b->areaSize, 0);
    return a;
}

static const char *id_name(MSG_BUILD *b, intptr_t id)
{
    char *a = big_area(b);
    QV_compile_get_name_varpos(b->edt, (int)id, a, b->areaSize, 0);
    return a;
}

// Spells the declaration of a record with its type, where name_of gives just the name.
static const char *decl_of(MSG_BUILD *b, intptr_t pos)
{
    char *a = big_area(b);
    QV_compile_typeStr_from_parapos(b->edt, (int)pos, a, b->areaSize, QV_CLASS_NAME);
    return a;
}

// Here the raw argument is the address of a QV_VAR_ATTR and not a position. A null address gives
// an empty text.
static const char *type_of(MSG_BUILD *b, intptr_t attr)
{
    char *a = big_area(b);
    if (attr != 0)
        QV_compile_typeStr_from_pattr(b->edt, (QV_VAR_ATTR *)attr, a, b->areaSize, QV_CLASS_NAME);
    return a;
}

// Goes from an attribute to the record it refers to. 0 stands for no record, both for a null
// attribute and for one that names none.
static int record_of(intptr_t attr) { return attr ? ((const QV_VAR_ATTR *)attr)->varParapos : 0; }

static const char *operator_text(MSG_BUILD *b, int number)
{
    char *a = small_area(b);
    // 80 is the size of one small text in MSG_BUILD and must change together with it.
    spell_operator(number, a, 80);
    return a;
}

// The record rec is consulted for the details when attr is null, which lets callers pass just a
// position.
static const char *kind_word(MSG_BUILD *b, int kind, int rec, const QV_VAR_ATTR *attr)
{
    char *a = small_area(b);
    spell_kind_name(b->edt, kind, a, 80, rec, attr);
    return a;
}

// Up to three characters; a zero byte ends the text early.
static const char *chars_text(MSG_BUILD *b, intptr_t c1, intptr_t c2, intptr_t c3, int count)
{
    char *a = small_area(b);
    intptr_t c[3] = { c1, c2, c3 };
    int n = 0;
    // Just the low byte is tested and stored, and count may be at most 3. The arguments 'a', 0,
    // 'b' with count 3 give "a".
    for (int i = 0; i < count && (c[i] & 0xFF) != 0; i++)
        a[n++] = (char)c[i];
    a[n] = 0;
    return a;
}

static const char *number_text(MSG_BUILD *b, const char *fmt, long long x)
{
    char *a = small_area(b);
    snprintf(a, 80, fmt, x);
    return a;
}

// Position of a macro record in the macro table, 0 when out of range.
static int macro_ok(QVPP *edt, intptr_t m)
{
    // The result is a yes or no answer, not a position. The fixed part of the macro record, up to
    // its body, must lie inside the table.
    return edt != NULL && edt->qv_Defineptr != NULL && m > 0 &&
           m + MACRO_REC_BODY <= edt->qv_Define_cnt;
}

static const char *macro_name(MSG_BUILD *b, intptr_t m)
{
    char *a = big_area(b);
    if (!macro_ok(b->edt, m))
        return a;
    int id = precode_i32(b->edt->qv_Defineptr + m + MACRO_REC_NAME);
    // The unsigned comparison sends negative ids to the anonymous spelling too, along with the
    // marker and the ids above it.
    if ((unsigned int)id > (unsigned int)QV_KEYW_hasName_noDef - 1)
        spell_anonymous_name(QV_KEYW_hasName_noDef, a, 0, b->areaSize);
    else
        QV_compile_get_name_varpos(b->edt, id, a, b->areaSize, 0);
    return a;
}

// First value of 2027, 2913, 3480, 3493.
static const char *lookup_subject(MSG_BUILD *b, intptr_t f, intptr_t s)
{
    // Three encodings share these arguments: f is a name id itself, f is the marker and s is the
    // name id, or s is a record position with f as the fallback name. write_message_notes tests f
    // against the same marker before it takes s as a record.
    if (f >= QV_KEYW_noName)
        return id_name(b, f);
    if (f == QV_KEYW_hasName_noDef)
        return id_name(b, s);
    return s != 0 ? name_of(b, s) : id_name(b, f);
}

static const char *member_text(MSG_BUILD *b, intptr_t f, intptr_t t)
{
    char *a = big_area(b);
    int n = t != 0 ? QV_compile_get_name_parapos(b->edt, (int)t, a, b->areaSize, 0) : 0;
    // The three bytes include the terminator, but n grows by just 2, so the member name written
    // next starts on that zero. "Box" makes n 3, then 5, and "get" completes "Box::get". Without a
    // class the text starts with "::".
    if (n + 3 < b->areaSize) {
        memcpy(a + n, "::", 3);
        n += 2;
    }
    QV_compile_get_name_varpos(b->edt, (int)f, a, b->areaSize, n);
    return a;
}

// Name of the class that declares rec.
static int declaring_class(QVPP *edt, int rec) { return record_ok(edt, rec) ? QV_Get_STRUCT_parent(edt, rec) : 0; }

// "name(type,type,...)" of 2665, 2668, 2752, 3535.
static const char *candidate_text(MSG_BUILD *b, int errNo, intptr_t f, intptr_t s, intptr_t t)
{
    char *a = big_area(b);
    int n = f ? QV_compile_get_name_parapos(b->edt, (int)f, a, b->areaSize, 0) : 0;
    // Without a type array f is the position of a single record, and its name alone is the text.
    if (t == 0)
        return a;
    char *part = big_area(b);
    // The array behind t has elements of two sizes. For 2752 they lie ARGDATA_SIZE bytes apart
    // with the attribute at the start; for the other numbers they are attributes in a row. The
    // wrong stride would read from the middle of an element.
    int stride = errNo == 2752 ? ARGDATA_SIZE : (int)sizeof(QV_VAR_ATTR);
    int count = (int)s;
    if (count < 0) count = 0;
    // The count comes from a raw argument, so it is held between 0 and 128 before it drives the
    // loop.
    if (count > 128) count = 128;
    if (n + 2 < b->areaSize) a[n++] = '(';
    for (int i = 0; i < count; i++) {
        QV_VAR_ATTR *attr = (QV_VAR_ATTR *)((char *)t + i * stride);
        int m = QV_compile_typeStr_from_pattr(b->edt, attr, part, b->areaSize, QV_CLASS_NAME);
        if (i > 0 && n + 2 < b->areaSize) a[n++] = ',';
        // A type that does not fit is left out whole, while room for the closing bracket and the
        // terminator is kept. A function f with int and char gives "f(int,char)", and a count of 0
        // gives "f()".
        if (n + m + 2 < b->areaSize) {
            memcpy(a + n, part, (size_t)m);
            n += m;
        }
    }
    if (n + 1 < b->areaSize) a[n++] = ')';
    a[n] = 0;
    return a;
}

// Turns the raw arguments into typed values in the order of the message's row. What f, s and t
// hold depends on errNo: a text or attribute address, a record position, a name id, a character or
// a plain number. fourp is an int and cannot carry an address. Returns the count of values, or -1
// for a number without a row, in which case values is untouched.
int build_message_values(QVPP *edt, int errNo, intptr_t f, intptr_t s, intptr_t t, int fourp,
                         char *areas[3], int areaSize, MSG_VALUE *values)
{
    const char *kinds = message_value_kinds(errNo);
    if (kinds == NULL)
        return -1;
    MSG_BUILD build;
    MSG_BUILD *b = &build;
    memset(b, 0, sizeof *b);
    b->edt = edt;
    b->areas = areas;
    b->areaSize = areaSize;
    b->kinds = kinds;
    b->v = values;
    // This is just another view of f, valid where the message passes an attribute address. It must
    // not be read for other numbers.
    const QV_VAR_ATTR *fa = (const QV_VAR_ATTR *)f;
    switch (errNo) {
    case 1001: case 2036: case 2052: case 2451: case 2786: case 3490: case 4551: case 4701:
    case 2064: case 2070:
        add_text(b, type_of(b, f)); add_raw(b, s); break;
    case 1021: case 1083: case 1189: case 2999:
        add_text(b, f ? (const char *)f : ""); add_raw(b, s); break;
    case 1070:
        add_raw(b, f); add_text(b, get_current_file_name(edt)); break;
    case 1075:
        break;
    case 1076: {
        const NAME_TREE *node = namespace_node_by_id(edt, edt ? edt->curNS : 0);
        // The raw arguments are not used for this number: the name comes from the namespace that
        // is current when the message is built.
        add_text(b, id_name(b, node ? node->varpos : 0));
        break;
    }
    case 1202: case 1203: case 2244: case 2535: case 2995:
    case 2082: case 2084: case 2085: case 2086: case 2360: case 2361: case 2552: case 4901:
    case 2350: case 2352: case 2374: case 2597: case 2766: case 4259: case 4904:
        add_text(b, decl_of(b, f)); add_raw(b, s); break;
    case 2005: case 2006:
        // A null or empty token text is shown as the word "newline".
        add_text(b, f && *(const char *)f ? (const char *)f : "newline"); break;
    case 2009: case 2403: case 2404: case 2422: case 2423: case 2430: case 3530:
    case 2632:
        add_raw(b, f);
        // 2632 shares its first value with the single text numbers, but its row also has a name
        // and a number.
        if (errNo == 2632) { add_text(b, s ? id_name(b, s) : ""); add_num(b, fourp); }
        break;
    case 2010: case 2105: case 4552:
        // f, s and t are all taken by the characters here, so the number comes from fourp. With f
        // '<', s '<' and t '=' the text is "<<=".
        add_text(b, chars_text(b, f, s, t, 3)); add_num(b, fourp); break;
    case 2011:
        add_text(b, name_of(b, f)); add_text(b, decl_of(b, f)); add_raw(b, s); break;
    case 2020:
        add_text(b, id_name(b, f)); add_text(b, kind_word(b, (int)s, (int)f, NULL)); break;
    case 2021: case 2041:
        add_text(b, chars_text(b, f, 0, 0, 1)); add_raw(b, s); add_raw(b, t); break;
    case 2027: case 2913: case 3480: case 3493:
        add_text(b, lookup_subject(b, f, s)); add_raw(b, t); break;
    case 2028: case 2373: case 2377: case 2512:
        add_text(b, name_of(b, f)); add_text(b, name_of(b, s)); add_raw(b, t); break;
    case 2033: case 2150:
        add_text(b, id_name(b, f)); add_raw(b, s); add_raw(b, t); break;
    case 2034: case 2071: case 2149: case 2182: case 4909:
        // t serves twice: spell_subject may use it as a message number, and it is also the number
        // of the message.
        add_text(b, spell_subject(edt, (int)f, (int)s, (int)t, big_area(b), areaSize)); add_raw(b, t); break;
    case 2037:
        add_text(b, id_name(b, s)); add_raw(b, t); break;
    case 2038:
        add_text(b, id_name(b, s)); add_text(b, id_name(b, f)); break;
    case 2039: case 2509: case 3246:
        add_text(b, id_name(b, f));
        // The scope is the record s if there is one, then the name id in fourp, and with neither
        // the global namespace.
        add_text(b, s ? name_of(b, s) : fourp ? id_name(b, fourp) : "global namespace");
        add_raw(b, t);
        break;
    case 2040: case 2440:
        // A small t is an operator number, so 12 gives "<="; from 10000 on it is the record of a
        // function. Negative values count as large because of the unsigned cast.
        // write_message_notes splits at the same limit, and the two must agree.
        add_text(b, (unsigned long)t < 10000 ? operator_text(b, (int)t) : name_of(b, t));
        // A missing attribute for the first operand stands for a braced list, which has no type to
        // spell.
        add_text(b, f ? type_of(b, f) : "initializer-list");
        add_text(b, type_of(b, s));
        add_num(b, fourp);
        break;
    case 2045: case 2046: case 2048: case 2093: case 2094: case 2095: case 2115: case 2181:
    case 2189: case 2227: case 2228: case 2870: case 4114: case 4518: case 4608:
    case 2504: case 2662: case 2988:
        add_text(b, id_name(b, f)); add_raw(b, s); break;
    case 2051: case 2332: case 2502: case 2507: case 2524: case 2871: case 2873: case 2898:
    case 3481: case 3483: case 3488: case 3489: case 4067:
        add_text(b, id_name(b, f)); break;
    case 2059: case 2589: {
        const char *first;
        // The first source that applies wins: a ready text in f, a name id in s, a character in t
        // wrapped in a message line when s is negative, a printable character in t, and last an
        // operator number in t.
        if (f)
            first = (const char *)f;
        else if (s > 0)
            first = id_name(b, s);
        else if (s != 0) {
            char tmpl[128];
            QV_GetMsgLine(QV_MSG_BAD_SUFFIX, tmpl, (int)sizeof tmpl);
            MSG_VALUE cv = { 1, 0, chars_text(b, t, 0, 0, 1) };
            char *a = big_area(b);
            format_message_template(a, areaSize, tmpl, &cv, 1);
            first = a;
        } else if (t > 31) {
            char *a = small_area(b);
            a[0] = (char)t;
            // A percent sign is doubled, in the same way as spell_operator does for number 4.
            a[1] = t == '%' ? '%' : 0;
            a[2] = 0;
            first = a;
        } else {
            first = operator_text(b, (int)t);
        }
        add_text(b, first);
        add_num(b, fourp);
        break;
    }
    case 2060: {
        add_text(b, chars_text(b, t, 0, 0, 1));
        const char *second;
        if (f == 0) second = chars_text(b, fourp, 0, 0, 1);
        else if (s == 0 || f > QV_KEYW_hasName_noDef) second = id_name(b, f);
        else if (f == QV_KEYW_hasName_noDef) second = id_name(b, s);
        else second = name_of(b, s);
        add_text(b, second);
        add_num(b, fourp);
        break;
    }
    case 2061: case 2087: case 4616:
        add_text(b, id_name(b, f == QV_KEYW_hasName_noDef ? s : f)); add_raw(b, t); break;
    case 2062: {
        const QV_VAR_ATTR *sa = (const QV_VAR_ATTR *)s;
        // The name is preferred; without one the kind word of the attribute in s is shown, and
        // with neither an empty text.
        add_text(b, f ? id_name(b, f) : sa ? kind_word(b, sa->varBaseType, 0, sa) : "");
        add_raw(b, t);
        break;
    }
    case 2063: case 2280: case 2787: case 3121:
    case 2090: case 2100: case 2133: case 2205: case 2206: case 2207: case 2239: case 2246:
    case 2252: case 2253: case 2258: case 2437: case 2438: case 2466: case 2523: case 2570:
    case 2600: case 2720: case 2724: case 2734: case 2801: case 2803: case 2804: case 2805:
    case 2807: case 3531: case 4100: case 4101: case 4102: case 4103: case 4187: case 4188:
    case 4189: case 4715: case 4716: case 4903:
    case 2385: case 2575: case 2753: case 2757: case 2758: case 2819: case 2825: case 2875:
    case 2881: case 2955: case 3210: case 2102:
        add_text(b, name_of(b, f)); add_raw(b, s); break;
    case 2065: case 2501: case 2653: case 4900: {
        const char *first;
        if (f < QV_KEYW_hasName_noDef)
            first = name_of(b, s);
        else if (f == QV_KEYW_hasName_noDef)
            first = id_name(b, s);
        else {
            int kw = 0;
            if (fourp != 0)
                kw = specifier_keyword(edt, 0, (unsigned int)fourp, fourp < 0 ? 0xFFFFFFFFu : 0);
            first = kw ? QV_get_cname_byval(kw - QV_KEYW_BASE) : id_name(b, f);
        }
        add_text(b, first);
        add_raw(b, t);
        break;
    }
    case 2075: {
        int rec = record_of(f);
        add_text(b, name_of(b, rec));
        // Kinds 0 and 1 are not looked up here but shown as "array".
        add_text(b, s > 1 ? kind_word(b, (int)s, rec, fa) : "array");
        add_raw(b, t);
        break;
    }
    case 2078:
        // f is the record for the declaration note and is not a value of this message, so only s
        // is added.
        add_raw(b, s); break;
    case 2079:
        add_text(b, spell_subject(edt, (int)f, (int)s, 0, big_area(b), areaSize));
        // Adding 14 maps 0, 1 and 2 to the kinds struct, union and class of spell_kind_name, so t
        // = 2 gives "class".
        add_text(b, kind_word(b, (int)t + 14, 0, NULL));
        add_text(b, name_of(b, fourp));
        break;
    case 2097: case 2166: case 2371: case 2386: case 2903: case 2953: case 2976: case 2977:
    case 4614: case 4700:
        add_text(b, name_of(b, f)); add_raw(b, s); add_raw(b, t); add_num(b, fourp); break;
    case 2106:
        // The raw order is the reverse of the message order: the operator arrives in f and the
        // record in s.
        add_text(b, name_of(b, s)); add_text(b, operator_text(b, (int)f)); add_raw(b, t); break;
    case 2117: case 2548: case 3551:
        add_text(b, name_of(b, f)); add_raw(b, s); add_raw(b, t); break;
    case 2143:
        add_text(b, chars_text(b, s, 0, 0, 1)); add_raw(b, f); add_raw(b, t); break;
    case 2146:
        add_text(b, chars_text(b, s, 0, 0, 1)); add_text(b, id_name(b, f)); add_raw(b, t); break;
    case 2171:
        add_text(b, chars_text(b, s, t, 0, 2)); add_text(b, type_of(b, f)); add_num(b, fourp); break;
    case 2196:
        // The cast cuts f to 32 bits with a sign before it is widened again, so 0xFFFFFFFF is
        // shown as "-1". It is spelled as text because the row asks for 's'.
        add_text(b, number_text(b, "%lld", (long long)(int)f)); break;
    case 2199: case 2835:
        add_text(b, kind_word(b, (int)f, 0, NULL)); break;
    case 2229: case 2233:
        add_text(b, name_of(b, f));
        add_text(b, kind_word(b, (int)s + 14, (int)f, NULL));
        // The two numbers pass t differently: 2229 gives a name id and 2233 a record position.
        add_text(b, errNo == 2229 ? id_name(b, t) : name_of(b, t));
        add_num(b, fourp);
        break;
    case 2247: case 2248: {
        // The text is kept in a variable because it may be needed again as the third value, which
        // saves a work area.
        const char *member = member_text(b, f, t);
        add_text(b, member);
        // For 2247 s is a record. For 2248 it is packed: bits 16 to 19 select a keyword row from
        // 40 on and the low 16 bits are the number. With s = 0x1000C the row is 41 and the number
        // 12.
        if (errNo == 2247)
            add_text(b, id_name(b, record_ok(edt, (int)s) ? QV_GET_PARA_NAME(edt, (int)s) : 0));
        else
            add_text(b, QV_get_cname_byval(40 + (int)(((unsigned int)s >> 16) & 0xF)));
        // The class that declares the member (the base passed through).
        add_text(b, t != 0 ? name_of(b, t) : member);
        add_num(b, errNo == 2247 ? 0 : (int)(s & 0xFFFF));
        break;
    }
    case 2259: case 2270: case 2420: case 2756: case 2991: case 3525: case 4145: case 4799:
    case 2534: case 2561: case 2562: case 2577:
        add_text(b, name_of(b, f)); break;
    case 2275: {
        int rec = record_of(f);
        // A type without a record has no name to look up, so its full type text is shown.
        add_text(b, rec ? name_of(b, rec) : type_of(b, f));
        add_raw(b, t);
        break;
    }
    case 2276: case 2652: case 3855:
        add_text(b, name_of(b, f));
        // 2652 shows the same name twice, so the second value reuses the text already stored for
        // the first.
        add_text(b, errNo == 2652 ? b->v[0].text : name_of(b, s));
        break;
    case 2283:
        add_text(b, name_of(b, f)); add_text(b, kind_word(b, (int)s + 14, (int)f, NULL)); break;
    case 2296: case 2297: case 2676: case 2677: {
        char *a = small_area(b);
        // s from 0 to 32 is an operator number, 33 to 256 the first character of the operator, and
        // anything larger a name id. With s = 0 and a nonzero t the text is "+=".
        if ((unsigned long)s < 33) {
            // The limit of 60 is below the 80 bytes of the area, which leaves room for the "="
            // appended next.
            spell_operator((int)s, a, 60);
            if (t != 0) strcat(a, "=");
        } else if (s <= 256) {
            int n = 0;
            a[n++] = (char)s;
            if (t > 32) a[n++] = (char)t;
            if (fourp > 32) a[n++] = (char)fourp;
            a[n] = 0;
        } else {
            a = (char *)id_name(b, s);
        }
        add_text(b, a);
        add_text(b, type_of(b, f));
        add_num(b, fourp);
        break;
    }
    case 2300: case 2723: case 2571: case 2614:
        add_text(b, name_of(b, f)); add_text(b, id_name(b, s)); break;
    case 2362:
        add_text(b, name_of(b, fourp)); add_text(b, id_name(b, f)); break;
    case 2369: case 2530: case 3668:
        add_text(b, decl_of(b, f)); break;
    case 2400:
        add_raw(b, f); add_raw(b, s); add_raw(b, t); break;
    case 2411: case 2500:
        add_text(b, id_name(b, f)); add_text(b, name_of(b, s)); break;
    case 2414:
        add_text(b, id_name(b, f)); add_num(b, fourp); break;
    case 2433:
        add_text(b, id_name(b, f)); add_text(b, id_name(b, s)); add_raw(b, t); break;
    case 2450:
        add_text(b, id_name(b, f)); add_text(b, type_of(b, s)); break;
    case 2460:
        add_text(b, name_of(b, f));
        // The second name comes from a field of record s, so the record is checked first;
        // otherwise name id 0 is used.
        add_text(b, id_name(b, record_ok(edt, (int)s) ? QV_VAR_FIELD(edt, (int)s, VAR_DefaultPos, int) : 0));
        break;
    case 2485: {
        char *a = big_area(b);
        // The size passed is one less than the area, so that the terminator still fits after a
        // full result.
        int n = (f && s > 0) ? QV_compile_pre_code(edt, a, areaSize - 1, (const unsigned char *)f, (int)s, 0) : 0;
        a[n] = 0;
        add_text(b, a);
        break;
    }
    case 2511:
        add_text(b, name_of(b, f)); add_text(b, name_of(b, declaring_class(edt, (int)f))); add_raw(b, s); break;
    case 2513:
        add_text(b, record_ok(edt, (int)f) ? kind_word(b, QV_VAR_FIELD(edt, (int)f, VAR_BASETYPEpos, unsigned char), (int)f, NULL) : "");
        add_text(b, f ? name_of(b, f) : "");
        add_text(b, operator_text(b, (int)s));
        break;
    case 2516:
        // With a record in f, s is the number. Without one s is the name id, and the number is set
        // to 0.
        if (f) { add_text(b, name_of(b, f)); add_raw(b, s); }
        else { add_text(b, id_name(b, s)); add_num(b, 0); }
        break;
    case 2531: case 2533: case 2631: case 2633: {
        // One spelled name serves both text values, which is correct because neither is changed
        // later.
        const char *n = id_name(b, f);
        add_text(b, n); add_text(b, n); add_raw(b, s);
        break;
    }
    case 2555:
        add_text(b, decl_of(b, f)); add_text(b, decl_of(b, s)); break;
    case 2573:
        add_text(b, name_of(b, f)); add_raw(b, t); add_num(b, fourp); break;
    case 2584:
        add_text(b, id_name(b, f)); add_text(b, name_of(b, s)); add_text(b, name_of(b, t)); break;
    case 2612: {
        char *a = small_area(b);
        a[0] = (char)f;
        a[1] = f == '%' ? '%' : 0;
        a[2] = 0;
        add_text(b, a);
        break;
    }
    case 2628:
        add_text(b, kind_word(b, (int)s, 0, NULL)); add_text(b, id_name(b, f)); break;
    case 2659:
        add_text(b, operator_text(b, (int)f)); break;
    case 2660: case 2663: {
        const char *first = "";
        // A constructor is stored under a keyword id and not a name of its own, so the class name
        // is written twice. For "Box" the first call gives length 3, "::" makes it 5, and the
        // second call writes from there to give "Box::Box".
        if (f != 0 && record_ok(edt, (int)f) && QV_GET_PARA_NAME(edt, (int)f) == QV_KEYW_CONSTRUCTOR) {
            int cls = declaring_class(edt, (int)f);
            char *a = big_area(b);
            // The first copy may use just half of the area, so that a long class name leaves room
            // for the second.
            int n = QV_compile_get_name_parapos(edt, cls, a, areaSize / 2, 0);
            n = n + 2 < areaSize ? (memcpy(a + n, "::", 3), n + 2) : n;
            QV_compile_get_name_parapos(edt, cls, a, areaSize, n);
            first = a;
        } else if (f != 0) {
            first = name_of(b, f);
        }
        add_text(b, first); add_raw(b, s); add_raw(b, t); add_num(b, fourp);
        break;
    }
    case 2661: {
        char *a = (char *)name_of(b, f);
        size_t n = strlen(a);
        // s selects which function is named. The suffix is left off when it would not fit.
        const char *suffix = s ? "::end" : "::begin";
        if (n + strlen(suffix) + 1 < (size_t)areaSize)
            strcat(a, suffix);
        add_text(b, a);
        break;
    }
    case 2664:
        add_text(b, decl_of(b, t));
        // fourp carries two numbers: the low 8 bits are the second value of the message and the
        // bits from 16 up the last one. With fourp = 0x50002 they are 2 and 5.
        add_num(b, fourp & 0xFF);
        add_text(b, type_of(b, f));
        // A null attribute stands for the variable part of a parameter list.
        add_text(b, s ? type_of(b, s) : "...");
        add_num(b, fourp >> 16);
        break;
    case 2665: case 2668: case 2752: case 3535:
        add_text(b, candidate_text(b, errNo, f, s, t)); break;
    case 2761: case 2783:
        add_text(b, decl_of(b, f)); add_text(b, name_of(b, s)); add_raw(b, t); break;
    case 2764:
        add_text(b, id_name(b, f)); add_text(b, decl_of(b, s)); break;
    case 2893:
        add_text(b, name_of(b, record_of(f))); break;
    case 2923: case 3860:
        add_text(b, name_of(b, f)); add_text(b, id_name(b, s)); add_text(b, id_name(b, t)); add_num(b, fourp); break;
    case 2973: case 2974: case 2975: case 2993:
        add_text(b, name_of(b, f)); add_raw(b, t); add_text(b, id_name(b, s)); add_num(b, fourp); break;
    case 3168: case 3312:
        add_text(b, type_of(b, f)); break;
    case 3487:
        add_text(b, type_of(b, s)); add_text(b, decl_of(b, f)); break;
    case 3515: case 3520: case 3543: case 3546:
        add_text(b, s ? id_name(b, f) : name_of(b, f)); add_raw(b, t); break;
    case 3602: {
        char *a = big_area(b);
        int n = (int)s;
        if (n < 0) n = 0;
        if (n > areaSize - 1) n = areaSize - 1;
        if (f == 0) n = 0;
        // The bytes at f need not end with a zero, so s limits how far they are read, and a zero
        // among them ends the text early. Five bytes holding "ab", a zero and "cd" give "ab".
        n = n ? (int)strnlen((const char *)f, (size_t)n) : 0;
        memcpy(a, (const char *)f, (size_t)n);
        a[n] = 0;
        add_text(b, a);
        break;
    }
    case 4002: case 4003: case 4068:
        add_text(b, macro_name(b, f)); add_raw(b, s); add_raw(b, t); break;
    case 4005:
        add_text(b, macro_name(b, f)); break;
    case 4028:
        add_raw(b, f); add_text(b, type_of(b, s)); add_text(b, type_of(b, t)); break;
    case 4029:
        add_text(b, name_of(b, s)); add_num(b, fourp); break;
    case 4081:
        add_text(b, chars_text(b, f, 0, 0, 1)); break;
    case 4091:
        add_text(b, id_name(b, f)); add_text(b, kind_word(b, (int)t + 14, (int)s, NULL));
        add_text(b, name_of(b, s)); add_num(b, fourp);
        break;
    case 4129:
        add_text(b, (unsigned long)f < 33 ? operator_text(b, (int)f) : chars_text(b, f, s, 0, 2)); break;
    case 4178:
        // The 64 bits are shown as an unsigned number, so a stored -1 appears as
        // 18446744073709551615.
        add_text(b, number_text(b, "%llu", fa ? (long long)fa->vInt64 : 0)); break;
    case 4182: {
        static const char *const directives[QV_DIRECTIVE_COUNT] = {
            "define", "elif", "else", "endif", "error", "if", "ifdef", "ifndef", "include", "line",
            "org", "pragma", "undef"
        };
        const char *d = (unsigned long)t < QV_DIRECTIVE_COUNT ? directives[t] : NULL;
        add_text(b, d ? d : "");
        add_raw(b, s);
        add_num(b, fourp);
        break;
    }
    case 4369: {
        add_text(b, id_name(b, s));
        long long v = 0;
        // Copying the 8 bytes works for an address of any alignment. fourp then tells whether they
        // are shown as unsigned.
        if (f) memcpy(&v, (const void *)f, 8);
        add_text(b, number_text(b, fourp ? "%llu" : "%lld", v));
        add_text(b, kind_word(b, (int)t, 0, NULL));
        break;
    }
    // A new row whose first kind is 's' needs a case of its own unless f is the address of a text,
    // because here add_raw would take a record position or name id for a pointer.
    default:
        // Numbers without spelling rules take firstp and secondp as they are.
        add_raw(b, f);
        add_raw(b, s);
        break;
    }
    // Keep the count to the kinds of the number, so that the values and the
    // table agree whatever a row added.
    int want = (int)strlen(kinds);
    // This is how a row with fewer kinds than values added is served: 1004 has an empty row, so
    // the two raw arguments added by the default case are dropped.
    if (b->n > want)
        b->n = want;
    // Missing places are filled with an empty text or 0. No row may be longer than MSG_MAX_VALUES:
    // add_raw adds nothing at that limit, and this loop would not end. The longest row, that of
    // 2664, has five kinds.
    while (b->n < want)
        add_raw(b, 0);
    return b->n;
}

/* ------------------------------------------------------------------------
 * Declaration notes
 */
static void note_macro(QVPP *edt, intptr_t m, const char *name)
{
    if (!macro_ok(edt, m))
        return;
    // One stored word holds both the file and the line of the macro definition. A file that is not
    // found is reported with an empty name.
    unsigned int w = (unsigned int)precode_i32(edt->qv_Defineptr + m + MACRO_REC_POSWORD);
    const char *file = QV_get_headfile(edt->qv_headBuf, QV_get_posFILE(w));
    const char *shown = file ? QV_get_name_from_pathname(edt->cpp_name, file) : NULL;
    note_declaration_at(edt, shown ? shown : "", QV_get_posLINE(w), name);
}

// Gives an empty text for a missing or numeric value, so the notes can name a value by its index
// without checking it first.
static const char *value_text(const MSG_VALUE *v, int count, int i)
{
    return i < count && v[i].isText && v[i].text ? v[i].text : "";
}

// Must be given the same raw arguments as build_message_values and the values it made, because
// many notes reuse a text by its index. If a case there changes the order of its values, the index
// used here has to follow. Numbers without a case get no note.
void write_message_notes(QVPP *edt, int errNo, intptr_t f, intptr_t s, intptr_t t, int fourp,
                         const MSG_VALUE *v, int count)
{
    char text[1024];
    switch (errNo) {
    case 1075:
        note_declaration_at(edt, get_current_file_name(edt), (int)f, "{");
        break;
    case 1076: {
        const NAME_TREE *node = namespace_node_by_id(edt, edt->curNS);
        if (node) note_record_type(edt, node->varParapos);
        break;
    }
    case 1202: case 1203: case 2244: case 2535: case 2995:
    case 2097: case 2166: case 2371: case 2386: case 2903: case 2953: case 2976: case 2977:
    case 4614: case 4700: case 2385: case 2575: case 2753: case 2757: case 2758: case 2819:
    case 2825: case 2875: case 2881: case 2955: case 3210: case 2513: case 2923: case 3860:
    case 2973: case 2974: case 2975: case 2993: case 3855:
        note_record_type(edt, (int)f);
        break;
    case 2011: case 2063: case 2280: case 2787: case 3121: case 2102: case 2516: case 2660:
    case 2663: case 2761: case 2783:
    case 2082: case 2084: case 2085: case 2086: case 2360: case 2361: case 2552: case 4901:
        if (f) note_record_declaration(edt, (int)f, value_text(v, count, 0));
        break;
    case 2020:
        note_record_declaration(edt, fourp, value_text(v, count, 0));
        break;
    case 2027: case 2913: case 3480: case 3493:
        // At or above the marker s is a name id or unused, as in lookup_subject, so it must not be
        // taken for a record.
        if (f < QV_KEYW_hasName_noDef) note_record_type(edt, (int)s);
        break;
    case 2028: case 2373: case 2377: case 2512: case 2039: case 2509: case 3246:
        // Index 1 is the name of record s, or of the scope for 2039, 2509 and 3246.
        note_record_declaration(edt, (int)s, value_text(v, count, 1));
        break;
    case 2040: case 2440:
        if ((unsigned long)t < 10000) {
            // For an operator the notes describe the operand types. The first operand may be a
            // braced list, which has no attribute and gets no note.
            if (f) note_record_type(edt, record_of(f));
            note_record_type(edt, record_of(s));
        } else {
            note_record_declaration(edt, (int)t, value_text(v, count, 0));
        }
        break;
    case 2051: case 2078:
        note_record_type(edt, errNo == 2051 ? fourp : (int)f);
        break;
    case 2064: case 2070: case 2171: case 3168: case 3312:
        note_record_type(edt, record_of(f));
        break;
    case 2075:
        if (record_of(f)) note_record_declaration(edt, record_of(f), value_text(v, count, 0));
        break;
    case 2079:
        note_record_declaration(edt, fourp, value_text(v, count, 2));
        break;
    case 2106:
        note_record_declaration(edt, (int)s, value_text(v, count, 0));
        break;
    case 2233:
        note_record_type(edt, (int)t);
        break;
    case 2247: case 2248:
        note_record_declaration(edt, fourp, value_text(v, count, 0));
        break;
    case 2259:
        // The value of this message is the bare class name, so the full declaration of the record
        // in fourp is spelled separately for the note.
        QV_compile_typeStr_from_parapos(edt, fourp, text, (int)sizeof text, QV_CLASS_NAME);
        note_record_declaration(edt, fourp, text);
        break;
    case 2275:
        if (record_of(f)) note_record_type(edt, record_of(f));
        break;
    case 2276:
        // Two declarations are noted, and their texts lie at index 1 and 0, in the reverse of the
        // value order.
        note_record_declaration(edt, (int)s, value_text(v, count, 1));
        note_record_declaration(edt, fourp, value_text(v, count, 0));
        break;
    case 2296: case 2297: case 2676: case 2677:
        if (record_of(f)) note_record_type(edt, record_of(f));
        break;
    case 2350: case 2352: case 2374: case 2597: case 2766: case 4259: case 4904: case 2369:
        // The first value holds the full declaration with its type, but this note takes just the
        // name, which is therefore looked up again.
        QV_compile_get_name_parapos(edt, (int)f, text, (int)sizeof text, 0);
        note_record_declaration(edt, (int)f, text);
        break;
    case 2362: case 2534: case 2561: case 2562: case 2577:
        note_record_declaration(edt, fourp, value_text(v, count, 0));
        break;
    case 2411: case 2555:
        note_record_type(edt, (int)s);
        break;
    case 2500: case 2584: case 2628:
        note_record_declaration(edt, fourp, value_text(v, count, 1));
        break;
    case 2511:
        note_record_declaration(edt, (int)f, value_text(v, count, 1));
        break;
    case 2573:
        // Record s is preferred when it is valid and has a name; otherwise the note falls back to
        // f.
        if (record_ok(edt, (int)s) && QV_GET_PARA_NAME(edt, (int)s) >= 1)
            note_record_type(edt, (int)s);
        else
            note_record_type(edt, (int)f);
        break;
    case 2661:
        note_record_type(edt, (int)t);
        break;
    case 2664:
        if (s) note_record_declaration(edt, record_of(s), value_text(v, count, 0));
        note_record_type(edt, record_of(f));
        break;
    case 2665: case 2668: case 2752: case 3535:
        // With a type array f is one declaration and fourp another, and the second note is skipped
        // when both are the same record. Without an array f and s are the positions of two
        // records, and each gets a type note.
        if (t != 0) {
            QV_compile_typeStr_from_parapos(edt, (int)f, text, (int)sizeof text, QV_CLASS_NAME);
            note_record_declaration(edt, (int)f, text);
            if (fourp != (int)f)
                note_record_declaration(edt, fourp, value_text(v, count, 0));
        } else {
            if (record_ok(edt, (int)f)) CLS_PARA_STATE(edt, (int)f, 0x800);
            if (record_ok(edt, (int)s)) CLS_PARA_STATE(edt, (int)s, 0x800);
            note_record_type(edt, (int)f);
            note_record_type(edt, (int)s);
        }
        break;
    case 2893: {
        char type[1024];
        type[0] = 0;
        // The single value of this message is the bare name, so the full type text is made here; a
        // null attribute leaves it empty.
        if (f) QV_compile_typeStr_from_pattr(edt, (QV_VAR_ATTR *)f, type, (int)sizeof type, QV_CLASS_NAME);
        note_record_declaration(edt, record_of(f), type);
        break;
    }
    case 4002: case 4003: case 4068: case 4005:
        note_macro(edt, f, value_text(v, count, 0));
        break;
    case 4182:
        // The values of this message hold the directive word and two numbers but no macro name, so
        // the name is spelled here by the same id rule as in macro_name. f = 0 means that no macro
        // is involved.
        if (f) {
            char name[1024];
            name[0] = 0;
            if (macro_ok(edt, f)) {
                int id = precode_i32(edt->qv_Defineptr + f + MACRO_REC_NAME);
                if ((unsigned int)id > (unsigned int)QV_KEYW_hasName_noDef - 1)
                    spell_anonymous_name(QV_KEYW_hasName_noDef, name, 0, (int)sizeof name);
                else
                    QV_compile_get_name_varpos(edt, id, name, (int)sizeof name, 0);
            }
            note_macro(edt, f, name);
        }
        break;
    case 4028:
        QV_compile_get_name_parapos(edt, fourp, text, (int)sizeof text, 0);
        note_record_declaration(edt, fourp, text);
        break;
    case 4029:
        // f takes no part in the values of this message and serves just for this type note, while
        // s is both the named record and the second note.
        note_record_type(edt, (int)f);
        note_record_declaration(edt, (int)s, value_text(v, count, 0));
        break;
    default:
        break;
    }
}
