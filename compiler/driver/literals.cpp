// Number, character and string literals of the preprocessor, the preStr
// pool that holds string texts, and joining of adjacent string literals.
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

// Scans number, character and string literals and writes them as tokens. String texts go into the
// preStr pool of edt, where equal texts share one entry and a token holds just the entry's offset.
// With a session, a hash index over the pool speeds up the search, and it is brought up to the
// pool's end before each lookup. pp_write_string joins a string to one directly before it by
// storing the combined text and changing the offset in the earlier token. The raw-extent functions
// only find where a literal ends, and the last function turns bytes back into a quoted text.
enum {
    LOC_HEX_DIGIT = 2001,
    LOC_HEX_BIG = 2002,
    LOC_DEC_BIG = 2003,
    LOC_ESCAPE = 2004,
    LOC_CHAR_BIG = 2005
};

static int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// ------------------------------------------------------------------------
// preStr pool

static unsigned int text_hash(const unsigned char *p, int n)
{
    // FNV-1a with the length mixed into the start value.
    unsigned int h = 2166136261u ^ (unsigned int)n;
    for (int i = 0; i < n; i++)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

// Declared early because growing the index inserts entries and inserting can grow the index.
static int index_insert(PP_SESSION *ses, QVPP *edt, int off);

static int index_grow(PP_SESSION *ses, QVPP *edt)
{
    // The size stays a power of two, 4096 and its doubles, because the probes wrap with size - 1
    // as a mask.
    int size = ses->strIndexSize ? ses->strIndexSize * 2 : 4096;
    int *slots = (int *)malloc(sizeof(int) * size);
    if (!slots)
        return 0;
    // All bytes 0xFF make every slot -1, which marks it empty; offset 0 is a valid entry.
    memset(slots, 0xFF, sizeof(int) * size);
    int *old = ses->strIndex;
    int oldSize = ses->strIndexSize;
    ses->strIndex = slots;
    ses->strIndexSize = size;
    ses->strIndexUsed = 0;
    // Slots hold offsets without hashes, so each text is hashed again from the pool.
    for (int k = 0; k < oldSize; k++)
        if (old[k] >= 0)
            index_insert(ses, edt, old[k]);
    free(old);
    return 1;
}

// Adds an entry offset; an equal text already indexed keeps its place.
static int index_insert(PP_SESSION *ses, QVPP *edt, int off)
{
    // At most half the slots are used, so a probe always meets an empty one and ends. With 4096
    // slots, the 2049th entry makes the table grow.
    if ((ses->strIndexUsed + 1) * 2 > ses->strIndexSize && !index_grow(ses, edt))
        return 0;
    const unsigned char *pool = edt->preStr_ptr;
    int len = precode_i32(pool + off);
    unsigned int h = text_hash(pool + off + PRESTR_HEAD, len);
    int mask = ses->strIndexSize - 1;
    // Linear probing: a taken slot sends the search to the next one, wrapping at the end.
    for (int k = (int)(h & mask);; k = (k + 1) & mask) {
        int o = ses->strIndex[k];
        if (o < 0) {
            ses->strIndex[k] = off;
            ses->strIndexUsed++;
            return 1;
        }
        if (precode_i32(pool + o) == len && memcmp(pool + o + PRESTR_HEAD, pool + off + PRESTR_HEAD, len) == 0)
            return 1;
    }
}

// Brings the index up to the pool's end (the pool may hold entries of the
// snapshot or of earlier runs).
static int index_sync(PP_SESSION *ses, QVPP *edt)
{
    if (!ses->strIndex && !index_grow(ses, edt))
        return 0;
    while (ses->strIndexedEnd + PRESTR_HEAD <= edt->preStr_pos) {
        int off = ses->strIndexedEnd;
        int len = precode_i32(edt->preStr_ptr + off);
        // A length that is negative or runs past the pool's end stops the walk there.
        if (len < 0 || off + prestr_entry_size(len) > edt->preStr_pos)
            break;
        if (!index_insert(ses, edt, off))
            return 0;
        // Moved on only after the insert worked, so a failed run resumes at the same entry.
        ses->strIndexedEnd = off + prestr_entry_size(len);
    }
    return 1;
}

static int find_prestr(QVPP *edt, PP_SESSION *ses, const char *text, int length)
{
    const unsigned char *pool = edt->preStr_ptr;
    if (!pool)
        return -1;
    // When there is no session, or the index cannot get memory, the plain walk over the pool below
    // does the search.
    if (ses && index_sync(ses, edt)) {
        unsigned int h = text_hash((const unsigned char *)text, length);
        int mask = ses->strIndexSize - 1;
        for (int k = (int)(h & mask);; k = (k + 1) & mask) {
            int o = ses->strIndex[k];
            // An empty slot ends the probe chain, so the text is not in the index.
            if (o < 0)
                return -1;
            if (precode_i32(pool + o) == length && memcmp(pool + o + PRESTR_HEAD, text, length) == 0)
                return o;
        }
    }
    int off = 0;
    while (off + PRESTR_HEAD <= edt->preStr_pos) {
        int len = precode_i32(pool + off);
        if (len < 0)
            break;
        if (len == length && memcmp(pool + off + PRESTR_HEAD, text, length) == 0)
            return off;
        off += prestr_entry_size(len);
    }
    return -1;
}

// Returns the pool offset of the text, or of the base entry's text followed by it when base is not
// negative; -1 on failure. The base entry itself stays unchanged, since other tokens may use it.
// The text must not lie inside the pool, which can move before it is copied.
int add_prestr(QVPP *edt, PP_SESSION *ses, const char *text, int length, int base)
{
    char *joined = NULL;
    if (base >= 0) {
        // The base text is copied out: the pool may move when it grows.
        int baseLen = precode_i32(edt->preStr_ptr + base);
        // A session lends its buffer, which is used again for the next join; without one the block
        // is freed before return.
        PP_OUTPUT *j = ses ? &ses->joined : NULL;
        char *dst;
        if (j) {
            j->cnt = 0;
            j->failed = 0;
            dst = pp_reserve(edt, j, baseLen + length) ? j->buf : NULL;
        } else {
            dst = joined = (char *)malloc(baseLen + length + 1);
        }
        if (!dst) {
            if (!j)
                pp_err(edt, 1111, PP_LOC_PRESTR, 0, 0, 0, -1);
            return -1;
        }
        memcpy(dst, edt->preStr_ptr + base + PRESTR_HEAD, baseLen);
        memcpy(dst + baseLen, text, length);
        text = dst;
        length += baseLen;
    }
    int off = find_prestr(edt, ses, text, length);
    if (off < 0) {
        int size = prestr_entry_size(length);
        if ((long long)edt->preStr_pos + size > edt->preStr_len &&
            !QV_growRealloc(&edt->preStr_ptr, edt->preStr_pos, &edt->preStr_len, size, 1, 65536)) {
            pp_err(edt, 1111, PP_LOC_PRESTR, 0, 0, 0, -1);
            free(joined);
            return -1;
        }
        off = edt->preStr_pos;
        unsigned char *e = edt->preStr_ptr + off;
        precode_put_i32(e, length);
        // Byte 4 of the entry head holds the number of zero bytes behind the text.
        e[4] = (unsigned char)(size - PRESTR_HEAD - length);
        memcpy(e + PRESTR_HEAD, text, length);
        memset(e + PRESTR_HEAD + length, 0, size - PRESTR_HEAD - length);
        edt->preStr_pos += size;
        // Extended here only when the index already reaches the old end; otherwise index_sync
        // picks the entry up at the next lookup.
        if (ses && ses->strIndex && ses->strIndexedEnd == off) {
            if (index_insert(ses, edt, off))
                ses->strIndexedEnd = off + size;
        }
    }
    free(joined);
    return off;
}

// ------------------------------------------------------------------------
// String tokens and joining

void pp_write_string(QVPP *edt, PP_SESSION *ses, PP_OUTPUT *out, int *lastStr, const char *text,
                     int length, int wide)
{
    if (out->failed)
        return;
    // The first string decides the width of the joined one: "a" L"b" stays narrow and the second
    // text is converted, while L"a" "b" stays wide.
    if (lastStr && pp_last_is_string(out, *lastStr)) {
        unsigned char *tok = (unsigned char *)out->buf + *lastStr;
        int kind = tok[0];
        int base = precode_i32(tok + 1);
        int tokWide = kind == QV_HEAD_BYTE_WSTRING;
        int off;
        if (tokWide == wide) {
            off = add_prestr(edt, ses, text, length, base);
        } else if (tokWide) {
            int units = 0;
            wchar_t *w = QV_charToWide(&units, text, length);
            if (!w) {
                pp_err(edt, 1111, PP_LOC_LITERAL, 0, 0, 0, -1);
                out->failed = 1;
                return;
            }
            // Pool lengths count bytes, so the UTF-16 units are doubled.
            off = add_prestr(edt, ses, (const char *)w, units * 2, base);
            free(w);
        } else {
            int bytes = 0;
            char *a = QV_wideToChar(&bytes, (const wchar_t *)text, length / 2);
            if (!a) {
                pp_err(edt, 1111, PP_LOC_LITERAL, 0, 0, 0, -1);
                out->failed = 1;
                return;
            }
            off = add_prestr(edt, ses, a, bytes, base);
            free(a);
        }
        // The earlier token is patched in place. It stays the last string, so a third literal can
        // join as well.
        if (off >= 0)
            precode_put_i32((unsigned char *)out->buf + *lastStr + 1, off);
        else
            out->failed = 1;
        return;
    }
    int off = add_prestr(edt, ses, text, length, -1);
    if (off < 0) {
        out->failed = 1;
        return;
    }
    // Taken before the token is written, so that *lastStr points at its kind byte.
    int at = out->cnt;
    pp_put_token(edt, out, wide ? QV_HEAD_BYTE_WSTRING : QV_HEAD_BYTE_STRING, &off, 4);
    if (lastStr && !out->failed)
        *lastStr = at;
}

// ------------------------------------------------------------------------
// Raw extents (argument texts and macro bodies keep literals as text)

int pp_raw_literal_end(const unsigned char *text, int pos, int end)
{
    // The byte at pos is the opening quote, and the same byte closes the literal. The result is
    // the position behind the closing quote, or end when there is none.
    unsigned char q = text[pos];
    int i = pos + 1;
    while (i < end) {
        unsigned char c = text[i];
        if (c == q)
            return i + 1;
        // A backslash takes the next byte with it, so an escaped quote does not close the literal
        // and an escaped line end does not stop it.
        if (c == '\\' && i + 1 < end) {
            i += 2;
            continue;
        }
        // A line end stops an unclosed literal and is left for the caller; backtick literals run
        // on over it.
        if (c == QV_HEAD_OA && q != '`')
            return i;
        i++;
    }
    return end;
}

int pp_raw_number_end(const unsigned char *text, int pos, int end)
{
    int i = pos;
    while (i < end) {
        unsigned char c = text[i];
        // A sign belongs to the number behind an exponent letter, but in a hexadecimal number e is
        // a digit: "1e+2" is taken whole, while "0x1e+2" ends before the plus.
        if ((c == '+' || c == '-') && i > pos && (lower(text[i - 1]) == 'e' || lower(text[i - 1]) == 'p') &&
            !(text[pos] == '0' && pos + 1 < end && lower(text[pos + 1]) == 'x' && lower(text[i - 1]) == 'e'))
            i++;
        else if (pp_is_ident_char(c) || c == '.')
            i++;
        else if (pp_is_dbcs(text, i, end))
            i += 2;
        else
            break;
    }
    return i;
}

// ------------------------------------------------------------------------
// Numbers

static void put_integer(QVPP *edt, PP_OUTPUT *out, unsigned long long v, int width, int isUnsigned)
{
    // A width suffix first cuts the value to its bits. For 0xFFi8 the value 255 has bit 7 set, so
    // it is extended by sign and written as the int -1.
    if (width == 8 || width == 16 || width == 32) {
        unsigned long long mask = (1ull << width) - 1;
        v &= mask;
        if (!isUnsigned && (v >> (width - 1)) & 1) {
            // A negative value of a signed width stays a 32-bit int.
            long long s = (long long)(v | ~mask);
            int32_t x = (int32_t)s;
            pp_put_token(edt, out, QV_HEAD_BYTE_INT, &x, 4);
            return;
        }
    }
    // Otherwise the size of the value picks the kind: 2147483647 is INT, 2147483648 is UINT,
    // 4294967296 is INT64, and from bit 63 on it is UINT64.
    if (v >> 63) {
        pp_put_token(edt, out, QV_HEAD_BYTE_UINT64, &v, 8);
    } else if (v >= (1ull << 32) || width == 64) {
        pp_put_token(edt, out, QV_HEAD_BYTE_INT64, &v, 8);
    } else if (isUnsigned || v >= (1ull << 31)) {
        uint32_t x = (uint32_t)v;
        pp_put_token(edt, out, QV_HEAD_BYTE_UINT, &x, 4);
    } else {
        int32_t x = (int32_t)v;
        pp_put_token(edt, out, QV_HEAD_BYTE_INT, &x, 4);
    }
}

// Integer suffix at i: u, i8/i16/i32/i64, ll, l, u. Returns the position
// behind it; *width 0 when none given.
static int integer_suffix(const unsigned char *t, int i, int end, int *width, int *isUnsigned)
{
    *width = 0;
    if (i < end && lower(t[i]) == 'u') {
        *isUnsigned = 1;
        i++;
    }
    if (i < end && lower(t[i]) == 'i') {
        int k = i + 1, w = 0;
        // The limit of 100 keeps a long run of digits from overflowing w.
        while (k < end && t[k] >= '0' && t[k] <= '9' && w < 100)
            w = w * 10 + (t[k++] - '0');
        // With an unknown width such as i7 the position stays on the i, so the caller finds a
        // letter left behind the number.
        if (w == 8 || w == 16 || w == 32 || w == 64) {
            *width = w;
            i = k;
        }
    } else if (i + 1 < end && lower(t[i]) == 'l' && lower(t[i + 1]) == 'l') {
        *width = 64;
        i += 2;
    } else if (i < end && lower(t[i]) == 'l') {
        // A single l is accepted but sets no width.
        i++;
    }
    if (i < end && lower(t[i]) == 'u') {
        *isUnsigned = 1;
        i++;
    }
    return i;
}

static int digit_value(int c)
{
    c = lower(c);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // 99 is above every base, so tests such as "below 16" or "at least base" turn the byte away.
    return 99;
}

static int emit_or_store(QVPP *edt, PP_OUTPUT *out, unsigned long long *value, unsigned long long v,
                         int width, int isUnsigned)
{
    // Width and sign shape only the token; a caller asking for the value gets it uncut.
    if (out)
        put_integer(edt, out, v, width, isUnsigned);
    else if (value)
        *value = v;
    return 1;
}

// Tries hexadecimal, then assembler notation while asmCnt is set, then C notation. Returns 1 when
// the literal was taken, with *pos behind it. Returns 0 when a letter, a digit or another dot
// sticks to a C number, as in "12abc" or "1.2.3", or when a floating number is met without out.
int scan_number_literal(QVPP *edt, const unsigned char *t, int *pos, int end, PP_OUTPUT *out,
                        unsigned long long *value)
{
    int i = *pos;
    int width = 0, isUnsigned = 0;
    // Hexadecimal "0x".
    if (t[i] == '0' && i + 1 < end && lower(t[i + 1]) == 'x') {
        int j = i + 2, digits = 0, significant = 0;
        unsigned long long v = 0;
        while (j < end && digit_value(t[j]) < 16) {
            int d = digit_value(t[j]);
            // Leading zeros do not count toward the 16 digits that 64 bits can hold.
            if (significant || d)
                significant++;
            v = (v << 4) | (unsigned)d;
            digits++;
            j++;
        }
        // The messages do not end the scan; a token or value is still produced, 0 when there were
        // no digits.
        if (!digits)
            pp_err(edt, 2153, LOC_HEX_DIGIT, 0, 0, 0, -1);
        else if (significant > 16)
            pp_err(edt, 2177, LOC_HEX_BIG, 0, 0, 0, -1);
        if (j < end && (lower(t[j]) == 'i' || lower(t[j]) == 'l' || lower(t[j]) == 'u'))
            j = integer_suffix(t, j, end, &width, &isUnsigned);
        // Reports the first stray byte and skips the rest of the run, so that it is not read as a
        // separate name.
        if (j < end && (pp_is_ident_char(t[j]) || pp_is_dbcs(t, j, end))) {
            pp_err(edt, 2059, 0, -1, t[j], 0, -1);
            j = pp_raw_number_end(t, j, end);
        }
        *pos = j;
        return emit_or_store(edt, out, value, v, width, isUnsigned);
    }
    // Assembler notation.
    if (edt->asmCnt && t[i] >= '0' && t[i] <= '9') {
        int j = i;
        // Hexadecimal digits are taken first because the base shows only at the end of the run; a
        // closing b or d is therefore inside it.
        while (j < end && digit_value(t[j]) < 16)
            j++;
        int n = j - i;
        int base = 0;
        int digitsEnd = j;
        // The h is no digit and lies behind the run: "0FFh" gives 255.
        if (j < end && lower(t[j]) == 'h') {
            base = 16;
            j++;
        } else {
            // Text that directly follows, such as the bracket in "12]", sends the number to the C
            // part unless the run ends in b.
            int followed = j < end && !pp_is_layout(t[j]);
            int endsB = lower(t[j - 1]) == 'b';
            if (followed && !endsB) {
                base = 0;   // read as a C number below
            } else if (endsB) {
                // The closing b is a suffix, not a digit: "101b" gives 5.
                base = 2;
                digitsEnd = j - 1;
            } else if (lower(t[j - 1]) == 'd') {
                base = 10;
                digitsEnd = j - 1;
            } else if (t[i] == '0') {
                base = 8;
            } else {
                base = 10;
            }
        }
        if (base) {
            unsigned long long v = 0;
            for (int k = i; k < digitsEnd; k++) {
                int d = digit_value(t[k]);
                // A digit too large for the base ends the conversion; the value read so far is
                // used.
                if (d >= base) {
                    char ch = (char)t[k];
                    pp_err(edt, 2041, ch, base, 0, 0, -1);
                    break;
                }
                v = v * base + d;
            }
            (void)n;
            *pos = j;
            return emit_or_store(edt, out, value, v, 0, 0);
        }
        // Base 0 leads here. A letter in the run cannot belong to a C integer, so the run is
        // reported, skipped and counted as 0.
        for (int k = i; k < digitsEnd; k++) {
            if (digit_value(t[k]) >= 10) {
                pp_err(edt, 2041, t[k], 10, 0, 0, -1);
                *pos = digitsEnd;
                return emit_or_store(edt, out, value, 0, 0, 0);
            }
        }
    }
    // C notation.
    int j = i, isFloat = 0, hasDot = 0, hasExp = 0, floatSuffix = 0;
    while (j < end && t[j] >= '0' && t[j] <= '9')
        j++;
    if (j < end && t[j] == '.') {
        hasDot = 1;
        j++;
        while (j < end && t[j] >= '0' && t[j] <= '9')
            j++;
    }
    int mantissaEnd = j;
    if (j < end && lower(t[j]) == 'e') {
        int k = j + 1;
        if (k < end && (t[k] == '+' || t[k] == '-'))
            k++;
        // An exponent without digits is reported, and the number goes on as a floating one with
        // its mantissa alone.
        if (k >= end || t[k] < '0' || t[k] > '9') {
            pp_err(edt, 2021, k < end ? t[k] : ' ', 0, 0, 0, -1);
            *pos = k;
            hasExp = 1;
            j = k;
        } else {
            hasExp = 1;
            while (k < end && t[k] >= '0' && t[k] <= '9')
                k++;
            j = k;
        }
    }
    isFloat = hasDot || hasExp;
    // Marks the end of the digits before a suffix is read, so the conversions below do not see the
    // suffix.
    int numberEnd = j;
    if (isFloat && j < end && lower(t[j]) == 'f') {
        floatSuffix = 1;
        j++;
    } else if (isFloat && j < end && lower(t[j]) == 'l') {
        j++;
    } else if (!isFloat && j < end && (lower(t[j]) == 'i' || lower(t[j]) == 'l' || lower(t[j]) == 'u')) {
        j = integer_suffix(t, j, end, &width, &isUnsigned);
    }
    if (j < end && (pp_is_ident_char(t[j]) || pp_is_dbcs(t, j, end) || t[j] == '.'))
        return 0;
    *pos = j;
    if (isFloat) {
        // The value parameter holds integers only, so a floating number needs an output.
        if (!out)
            return 0;
        // strtod needs a closing zero, which the source text does not have behind the number; at
        // most 127 bytes are copied.
        char buf[128];
        int n = numberEnd - i < 127 ? numberEnd - i : 127;
        memcpy(buf, t + i, n);
        buf[n] = 0;
        double d = strtod(buf, NULL);
        if (floatSuffix) {
            float f = (float)d;
            pp_put_token(edt, out, QV_HEAD_BYTE_FLOAT, &f, 4);
        } else {
            pp_put_token(edt, out, QV_HEAD_BYTE_DOUBLE, &d, 8);
        }
        return 1;
    }
    (void)mantissaEnd;
    unsigned long long v = 0;
    // A leading zero with more digits means octal: "017" gives 15. A lone 0 takes the decimal
    // branch.
    if (t[i] == '0' && numberEnd - i > 1) {
        for (int k = i + 1; k < numberEnd; k++) {
            if (t[k] > '7') {
                pp_err(edt, 2041, t[k], 8, 0, 0, -1);
                break;
            }
            v = v * 8 + (t[k] - '0');
        }
    } else {
        int digits = numberEnd - i;
        static const char kMax[] = "18446744073709551615";
        // Digit strings of equal length compare like their values, so memcmp finds a 20-digit
        // number above the 64-bit maximum. Such a value is reported and wraps.
        if (digits > 20 || (digits == 20 && memcmp(t + i, kMax, 20) > 0))
            pp_err(edt, 2177, LOC_DEC_BIG, 0, 0, 0, -1);
        for (int k = i; k < numberEnd; k++)
            v = v * 10 + (t[k] - '0');
    }
    return emit_or_store(edt, out, value, v, width, isUnsigned);
}

// ------------------------------------------------------------------------
// Character and string literals

static int put_lit(QVPP *edt, PP_OUTPUT *b, const void *src, int n)
{
    if (!pp_reserve(edt, b, n))
        return 0;
    memcpy(b->buf + b->cnt, src, n);
    b->cnt += n;
    return 1;
}

// Converts the narrow bytes collected since `from` into UTF-16 units in w.
static void flush_wide(QVPP *edt, PP_OUTPUT *b, int *from, PP_OUTPUT *w)
{
    int n = b->cnt - *from;
    // Room for one unit per narrow byte and one more.
    if (n > 0 && pp_reserve(edt, w, (n + 1) * 2)) {
        int units = QV_charToWideEx((wchar_t *)(w->buf + w->cnt), n + 1, b->buf + *from, n);
        w->cnt += units * 2;
    }
    *from = b->cnt;
}

// Starts at the opening quote and leaves *pos behind the literal. The result is the number of line
// ends passed, by which edt->lineNo has grown too. With active 0 the text is scanned but gives
// neither a value nor a literal token.
int scan_string_literal(QVPP *edt, PP_SESSION *ses, const unsigned char *t, int *pos, int end,
                        PP_OUTPUT *out, int wide, int *lastStr, unsigned int *value, int active,
                        int lineFlag)
{
    unsigned char q = t[*pos];
    int i = *pos + 1;
    int lines = 0;
    PP_OUTPUT local = {}, localWide = {};
    // Session buffers are emptied and used again; the local ones serve calls without a session and
    // are freed on both ways out.
    PP_OUTPUT *b = ses ? &ses->literal : &local;
    PP_OUTPUT &w = ses ? ses->wide : localWide;
    int wideFrom = 0;
    b->cnt = 0;
    b->failed = 0;
    w.cnt = 0;
    w.failed = 0;
    int multiLine = q == '`' || q == QV_HEAD_BYTE_SHARP;
    while (i < end && !b->failed) {
        unsigned char c = t[i];
        if (c == q) {
            i++;
            break;
        }
        if (c == QV_HEAD_OA) {
            // In a one-line literal the line end is not consumed, so the caller still sees it.
            if (!multiLine) {
                if (active)
                    pp_err(edt, 2001, 0, 0, 0, 0, -1);
                break;
            }
            char lf = '\n';
            put_lit(edt, b, &lf, 1);
            edt->lineNo++;
            lines++;
            i++;
            if (i < end && t[i] == QV_HEAD_INVALID)
                i++;
            continue;
        }
        if (c == QV_HEAD_INVALID) {
            i++;
            continue;
        }
        // Turns the marker bytes for tab and blanks back into the characters they stand for in the
        // text.
        if (c == '\n' || c == QV_HEAD_09 || c <= QV_HEAD_SPACE) {
            char x = c == '\n' ? '\n' : c == QV_HEAD_09 ? '\t' : ' ';
            put_lit(edt, b, &x, 1);
            i++;
            continue;
        }
        if (c != '\\' || i + 1 >= end) {
            put_lit(edt, b, &c, 1);
            i++;
            continue;
        }
        // Escapes.
        int j = i + 1;
        // Blanks between a backslash and the line end are allowed. The line is then continued, and
        // neither the blanks nor a newline enter the text.
        while (j < end && pp_is_layout(t[j]) && t[j] != QV_HEAD_OA)
            j++;
        if (j < end && t[j] == QV_HEAD_OA) {
            i = j + 1;
            if (i < end && t[i] == QV_HEAD_INVALID)
                i++;
            edt->lineNo++;
            lines++;
            continue;
        }
        unsigned char e = t[i + 1];
        char x = 0;
        // Stays -1 unless the escape gives a number, which then takes its own way below.
        int numeric = -1;
        i += 2;
        switch (e) {
        case '"': case '\'': case '?': case '\\': case '`': x = (char)e; break;
        case 'a': x = 7; break;
        case 'b': x = 8; break;
        case 'f': x = 12; break;
        case 'n': x = 10; break;
        case 'r': x = 13; break;
        case 't': x = 9; break;
        case 'v': x = 11; break;
        case 'x': case 'X': {
            unsigned long long v = 0;
            int k = i;
            while (k < end && digit_value(t[k]) < 16) {
                // Further digits are still consumed but no longer shifted in, which keeps v from
                // overflowing.
                if (v < 0x100000000ull)
                    v = (v << 4) | (unsigned)digit_value(t[k]);
                k++;
            }
            if (k == i)
                pp_err(edt, 2153, LOC_ESCAPE, 0, 0, 0, -1);
            i = k;
            numeric = v > 0xFFFFFFFFull ? 0x7FFFFFFF : (int)v;
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int v = e - '0', k = i;
                // At most three octal digits belong to one escape: "\1012" is the byte 65 followed
                // by the character 2.
                while (k < end && k < i + 2 && t[k] >= '0' && t[k] <= '7')
                    v = v * 8 + (t[k++] - '0');
                i = k;
                numeric = v;
            } else {
                // An unknown escape stands for the character itself.
                x = (char)e;
            }
            break;
        }
        if (numeric < 0) {
            put_lit(edt, b, &x, 1);
            continue;
        }
        // Too large a number is reported and cut to its low bits: "\x141" in a narrow literal
        // leaves 0x41.
        if ((unsigned)numeric > (wide ? 0xFFFFu : 0xFFu)) {
            if (active)
                pp_err(edt, 2022, numeric, LOC_CHAR_BIG, 0, 0, -1);
            numeric &= wide ? 0xFFFF : 0xFF;
        }
        if (wide) {
            // A numeric escape in a wide literal is a finished UTF-16 unit and must not go through
            // the character conversion. The narrow bytes before it are converted first, so the
            // order is kept.
            flush_wide(edt, b, &wideFrom, &w);
            unsigned short u = (unsigned short)numeric;
            put_lit(edt, &w, &u, 2);
        } else {
            char y = (char)numeric;
            put_lit(edt, b, &y, 1);
        }
    }
    *pos = i;
    if (b->failed || w.failed) {
        if (out)
            out->failed = 1;
        pp_output_free(&localWide);
        pp_output_free(&local);
        return lines;
    }
    // Converts what was collected behind the last numeric escape, or the whole text when there was
    // none.
    if (wide)
        flush_wide(edt, b, &wideFrom, &w);
    const char *txt = wide ? w.buf : b->buf;
    int len = wide ? w.cnt : b->cnt;
    // An empty literal may never have allocated its buffer.
    if (!txt)
        txt = "";
    if (active) {
        if (q == '\'') {
            unsigned int v = 0;
            int kind = QV_HEAD_BYTE_CHAR;
            if (wide) {
                // A wide character constant uses the first unit alone.
                v = len >= 2 ? *(const unsigned short *)txt : 0;
                kind = QV_HEAD_BYTE_USHORT;
            } else if (len <= 1) {
                v = len ? (unsigned char)txt[0] : 0;
            } else {
                if (len > 4)
                    pp_err(edt, 2015, 0, 0, 0, 0, -1);
                // Several characters are packed with the first one highest: 'ab' gives 0x6162.
                // Beyond four, the rest is reported and ignored.
                for (int k = 0; k < len && k < 4; k++)
                    v = (v << 8) | (unsigned char)txt[k];
                kind = v < 0x80000000u ? QV_HEAD_BYTE_INT : QV_HEAD_BYTE_UINT;
            }
            // A caller that asks for the value gets no token, even when out is given.
            if (value) {
                *value = v;
            } else if (out) {
                if (kind == QV_HEAD_BYTE_CHAR) {
                    unsigned char c8 = (unsigned char)v;
                    pp_put_token(edt, out, kind, &c8, 1);
                } else if (kind == QV_HEAD_BYTE_USHORT) {
                    unsigned short u = (unsigned short)v;
                    pp_put_token(edt, out, kind, &u, 2);
                } else {
                    pp_put_token(edt, out, kind, &v, 4);
                }
            }
        } else if (out) {
            pp_write_string(edt, ses, out, lastStr, txt, len, wide);
        }
    }
    // Puts one line-end byte into the output for each line the literal covered, so that lines can
    // still be counted there.
    if (lineFlag && out)
        for (int k = 0; k < lines; k++)
            pp_put_byte(edt, out, QV_HEAD_OA);
    pp_output_free(&localWide);
    pp_output_free(&local);
    return lines;
}

// ------------------------------------------------------------------------
// Bytes back to a quoted literal (listings)

QV_API int QV_Precompile_get_str_from_buffer(QVPP *edt, const char *srcbuf, int glen,
                                             char **pPrebuf)
{
    // The text is built in a new block that goes to the caller through *pPrebuf; the returned
    // length leaves out the closing zero.
    char *buf = NULL;
    int cap = 0;
    if (glen < 0)
        glen = 0;
    // Bytes 0-6 before an octal digit take a three-digit escape.
    if (!QV_growRealloc(&buf, 0, &cap, 4 * glen + 3, 1, 0)) {
        // edt is used for the message alone and may be NULL.
        if (edt)
            pp_err(edt, 1111, PP_LOC_LITERAL, 0, 0, 0, -1);
        *pPrebuf = NULL;
        return 0;
    }
    int n = 0;
    buf[n++] = '"';
    for (int i = 0; i < glen; i++) {
        unsigned char c = (unsigned char)srcbuf[i];
        static const char kEsc[] = "abtnvfr";
        if (c <= 6) {
            buf[n++] = '\\';
            // Without the padding the next digit would join the escape: byte 1 before a 2 must
            // become \0012, because \12 would read as byte 10.
            if (i + 1 < glen && srcbuf[i + 1] >= '0' && srcbuf[i + 1] <= '7') {
                buf[n++] = '0';
                buf[n++] = '0';
            }
            buf[n++] = (char)('0' + c);
        } else if (c >= 7 && c <= 13) {
            buf[n++] = '\\';
            // The table follows the byte values from 7 on: 7 gives a, 10 gives n, 13 gives r.
            buf[n++] = kEsc[c - 7];
        } else if (c == '"' || c == '\'' || c == '?' || c == '\\') {
            buf[n++] = '\\';
            buf[n++] = (char)c;
        } else {
            // All other bytes, including control bytes from 14 up, are copied as they are.
            buf[n++] = (char)c;
        }
    }
    buf[n++] = '"';
    buf[n] = 0;
    *pPrebuf = buf;
    return n;
}
