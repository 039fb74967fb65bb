// Macros: #define and #undef, argument collection, expansion with
// stringizing, token pasting and variadic arguments, and the tokens of
// re-scanned macro bodies.
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

// Turns macro definitions into packed byte records and later replays them with the arguments put
// in. define_macro encodes a body once, so that names, parameters and ## become tokens, and
// appends the record to qv_Defineptr; the hash table maps a name to the record's offset, and 0
// there stands for no macro. expand_macro collects the arguments as text, puts the name on the
// expansion stack and hands the stored body to preprocess_text. pp_body_token and pp_try_paste
// deal with the tokens of such a body and can lead back into expand_macro. Arguments stay
// unexpanded until a plain parameter is rescanned, because # and ## need their spelling.
static unsigned char *macro_record(QVPP *edt, int macro)
{
    // Records are kept as offsets because define_macro can move the buffer when it grows it; a
    // pointer from here must not be held across a new definition.
    return edt->qv_Defineptr + macro;
}

// The byte is either MACRO_OBJECT_LIKE or the number of named parameters in the low seven bits
// combined with MACRO_VARIADIC, so compare it with MACRO_OBJECT_LIKE before masking out a count.
static int macro_params(QVPP *edt, int macro)
{
    return macro_record(edt, macro)[MACRO_REC_PARAMS];
}

// Stops at end at the latest, and returns i itself when no layout stands there. Callers therefore
// test the result against end before they read the byte.
static int skip_layout(const unsigned char *t, int i, int end)
{
    while (i < end && pp_is_layout(t[i]))
        i++;
    return i;
}

// ------------------------------------------------------------------------
// #define and #undef

typedef struct PARAM_NAME {
    // An offset into the directive text, not a copy, so the entry is usable only together with the
    // same b that define_macro was given.
    int start;
    int len;
} PARAM_NAME;

// Writes nothing when pp_reserve refuses the space. Callers do not check each write; they look at
// the buffer's failed field once a whole body or argument list is done.
static void enc_byte(QVPP *edt, PP_OUTPUT *e, int b)
{
    if (pp_reserve(edt, e, 1))
        e->buf[e->cnt++] = (char)b;
}

// A count of zero or less is a no-op, so empty arguments and empty names can be passed without a
// test at the call.
static void enc_bytes(QVPP *edt, PP_OUTPUT *e, const void *p, int n)
{
    if (n > 0 && pp_reserve(edt, e, n)) {
        memcpy(e->buf + e->cnt, p, n);
        e->cnt += n;
    }
}

// Compares the lengths first, so a name that is only the beginning of another does not match.
// define_macro refuses duplicate names by means of this search, so a body name can match one entry
// at most.
static int find_param(const unsigned char *b, const PARAM_NAME *names, int count, int s, int n)
{
    for (int k = 0; k < count; k++)
        if (names[k].len == n && memcmp(b + names[k].start, b + s, n) == 0)
            return k;
    return -1;
}

// Encodes an identifier of a body (after "#" when stringized is set).
static int enc_identifier(QVPP *edt, PP_OUTPUT *e, const unsigned char *b, int p, int n,
                          const PARAM_NAME *names, int count, int variadic, int stringized)
{
    int k = find_param(b, names, count, p, n);
    int code = predefined_name_code(b, p, p + n, NULL);
    // #__VA_ARGS__ gets the index just behind the named parameters. For F(a, ...) that is 1,
    // written as byte 0x81, and stringize_parameter recognises it because it equals the params
    // count. A plain __VA_ARGS__ does not come this way and is stored as a QV_HEAD_BYTE_MACNAME
    // token.
    if (k < 0 && variadic && code == QV_MAC_VA_ARGS && stringized)
        k = count;
    if (k >= 0) {
        // The low seven bits carry the parameter index and the top bit asks for stringizing: in
        // F(a, b) a plain b is stored as 0x01 and #b as 0x81.
        unsigned char op[2] = {QV_HEAD_BYTE_DEF_ARG, (unsigned char)(k | (stringized ? 0x80 : 0))};
        enc_bytes(edt, e, op, 2);
        return 1;
    }
    // Zero tells the caller that the name after "#" is no parameter and that nothing was written.
    if (stringized)
        return 0;
    // Predefined names are stored by code and not by value, so that something like __FILE__ is
    // worked out where the macro is expanded.
    if (code >= 0) {
        unsigned char op[2] = {QV_HEAD_BYTE_MACNAME, (unsigned char)code};
        enc_bytes(edt, e, op, 2);
        return 1;
    }
    // Other names are stored by their position in the hash table. Whether such a name is a macro
    // is therefore looked up at expansion, and a #define that comes after this one still takes
    // effect in this body.
    int hp = QV_hashAddA(&edt->qv_hashptr, (const char *)b + p, n);
    if (!hp) {
        e->failed = 1;
        return 1;
    }
    unsigned char op[5];
    op[0] = QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(op + 1, hp);
    enc_bytes(edt, e, op, 5);
    return 1;
}

// Reads the name, then the parameter list, then encodes the body into a temporary buffer, and only
// a body without errors is appended to the record buffer. For "CAT(a,b) a ## b" the body is
// parameter 0, QV_HEAD_BYTE_CONNECT, parameter 1, which is 2 + 1 + 2 = 5 bytes.
void define_macro(QVPP *edt, PP_SESSION *ses, const unsigned char *b, int length, int line)
{
    (void)ses;
    int p = skip_layout(b, 0, length);
    if (p >= length || !pp_is_ident_start(b, p, length)) {
        pp_err(edt, 2007, 0, 0, 0, 0, line);
        return;
    }
    int n = pp_ident_length(b, p, length);
    int hp = QV_hashAddA(&edt->qv_hashptr, (const char *)b + p, n);
    if (!hp) {
        pp_err(edt, 1111, PP_LOC_MACRO, 0, 0, 0, line);
        return;
    }
    p += n;
    PARAM_NAME names[PP_MAX_ARGS];
    int count = 0, variadic = 0, params = MACRO_OBJECT_LIKE;
    // The parenthesis must touch the name. With a blank between them, as in "F (x)", the macro is
    // object-like and its body is "(x)".
    if (p < length && b[p] == '(') {
        p++;
        for (;;) {
            p = skip_layout(b, p, length);
            // A closing parenthesis is accepted here only for an empty list. After a comma count
            // is above 0, so "(a,)" falls through to the name test and reports 2010.
            if (p < length && b[p] == ')' && count == 0) {
                p++;
                break;
            }
            // The ellipsis must be the last entry and takes no slot in names: "(a, ...)" gives
            // count 1 plus the MACRO_VARIADIC bit.
            if (p + 2 < length && b[p] == '.' && b[p + 1] == '.' && b[p + 2] == '.') {
                variadic = 1;
                p = skip_layout(b, p + 3, length);
                if (p < length && b[p] == ')') {
                    p++;
                    break;
                }
                pp_err(edt, 2010, p < length ? b[p] : ' ', 0, 0, 0, line);
                return;
            }
            if (p >= length || !pp_is_ident_start(b, p, length)) {
                pp_err(edt, 2010, p < length ? b[p] : ' ', 0, 0, 0, line);
                return;
            }
            int k = pp_ident_length(b, p, length);
            if (find_param(b, names, count, p, k) >= 0) {
                // The name is cut to 255 characters for the message only; the duplicate test above
                // has compared its full length.
                char name[256];
                int m = k < 255 ? k : 255;
                memcpy(name, b + p, m);
                name[m] = 0;
                pp_err(edt, 2009, (intptr_t)name, 0, 0, 0, line);
                return;
            }
            if (count >= 127) {
                // The parameter byte holds at most 127 named parameters.
                pp_err(edt, 2010, ',', 0, 0, 0, line);
                return;
            }
            names[count].start = p;
            names[count].len = k;
            count++;
            p = skip_layout(b, p + k, length);
            if (p < length && b[p] == ',') {
                p++;
                continue;
            }
            if (p < length && b[p] == ')') {
                p++;
                break;
            }
            pp_err(edt, 2010, p < length ? b[p] : ' ', 0, 0, 0, line);
            return;
        }
        params = count | (variadic ? MACRO_VARIADIC : 0);
    }
    p = skip_layout(b, p, length);
    PP_OUTPUT e = {};
    int bad = 0;
    int pending = 0;    // a layout run waiting for the next element
    while (p < length && !e.failed) {
        unsigned char c = b[p];
        if (pp_is_layout(c)) {
            int cont = 0;
            while (p < length && pp_is_layout(b[p])) {
                if (b[p] == QV_HEAD_RETURN)
                    cont = 1;
                p++;
            }
            // A whole run of layout shrinks to one byte, so definitions that differ only in the
            // width of their blanks compare equal below. QV_HEAD_RETURN is kept apart from a plain
            // space because the search for "(" in expand_macro stops at it. A run at the end of
            // the body is never written.
            pending = cont ? QV_HEAD_RETURN : QV_HEAD_SPACE;
            continue;
        }
        if (c == '#' && p + 1 < length && b[p + 1] == '#') {
            // Layout on both sides of ## is dropped, here the run before it and below the run
            // after it. pp_try_paste relies on this: it looks for QV_HEAD_BYTE_CONNECT in the byte
            // directly behind the left element.
            pending = 0;
            if (e.cnt == 0) {
                pp_err(edt, 2160, 0, 0, 0, 0, line);
                // The loop goes on after the error, so a body that is just "##" reports both 2160
                // and 2161 before it is thrown away.
                bad = 1;
            }
            p = skip_layout(b, p + 2, length);
            if (p >= length) {
                pp_err(edt, 2161, 0, 0, 0, 0, line);
                bad = 1;
            }
            enc_byte(edt, &e, QV_HEAD_BYTE_CONNECT);
            continue;
        }
        if (pending) {
            enc_byte(edt, &e, pending);
            pending = 0;
        }
        if (c == '#') {
            int q = skip_layout(b, p + 1, length);
            if (params != MACRO_OBJECT_LIKE && q < length && pp_is_ident_start(b, q, length)) {
                int k = pp_ident_length(b, q, length);
                if (enc_identifier(edt, &e, b, q, k, names, count, variadic, 1)) {
                    p = q + k;
                    continue;
                }
            }
            p++;
            continue;
        }
        // Literals are copied whole, including an L prefix, so a parameter name or a ## between
        // the quotes is left alone.
        if (c == '"' || c == '\'' || c == '`' ||
            (c == 'L' && p + 1 < length && (b[p + 1] == '"' || b[p + 1] == '\'' || b[p + 1] == '`'))) {
            int s = p;
            int q = pp_raw_literal_end(b, c == 'L' ? p + 1 : p, length);
            enc_bytes(edt, &e, b + s, q - s);
            p = q;
            continue;
        }
        // Tested before identifiers so that letters belonging to a number, like the x in 0x1F, are
        // not encoded as a name or a parameter.
        if ((c >= '0' && c <= '9') || (c == '.' && p + 1 < length && b[p + 1] >= '0' && b[p + 1] <= '9')) {
            int q = pp_raw_number_end(b, p, length);
            enc_bytes(edt, &e, b + p, q - p);
            p = q;
            continue;
        }
        if (pp_is_ident_start(b, p, length)) {
            int k = pp_ident_length(b, p, length);
            enc_identifier(edt, &e, b, p, k, names, params == MACRO_OBJECT_LIKE ? 0 : count, variadic, 0);
            p += k;
            continue;
        }
        // Tokens already in the text are copied as a unit, since their operand bytes can have the
        // same values as ordinary characters. A token cut off by the end of the text is clipped to
        // length.
        if (c >= QV_HEAD_BYTE_INCLUDE && c < QV_HEAD_BYTE_END) {
            int k = precode_token_size(b + p);
            if (p + k > length)
                k = length - p;
            enc_bytes(edt, &e, b + p, k);
            p += k;
            continue;
        }
        enc_byte(edt, &e, c);
        p++;
    }
    if (e.failed) {
        pp_err(edt, 1111, PP_LOC_MACRO, 0, 0, 0, line);
        pp_output_free(&e);
        return;
    }
    if (bad) {
        pp_output_free(&e);
        return;
    }
    int old = QV_hashGetMacro(edt->qv_hashptr, hp);
    if (old > 0) {
        unsigned char *r = macro_record(edt, old);
        // Repeating a definition is silent when the body length, the parameter byte and the
        // encoded body all agree. Parameters are stored by index, so "F(a) a" and "F(b) b" count
        // as the same definition.
        if (precode_i32(r) == e.cnt && r[MACRO_REC_PARAMS] == params &&
            (e.cnt == 0 || memcmp(r + MACRO_REC_BODY, e.buf, e.cnt) == 0)) {
            pp_output_free(&e);
            return;
        }
        pp_err(edt, 4005, old, 0, 0, 0, line);
        pp_output_free(&e);
        return;
    }
    int size = MACRO_REC_BODY + e.cnt;
    // Offsets start at 4 so that no record ever sits at 0, the value the hash table uses for a
    // name without a macro.
    if (edt->qv_Define_cnt < 4)
        edt->qv_Define_cnt = 4;
    if (!edt->qv_Defineptr || (long long)edt->qv_Define_cnt + size > edt->qv_Define_len) {
        if (!QV_growRealloc(&edt->qv_Defineptr, edt->qv_Define_cnt, &edt->qv_Define_len, size, 1, 65536)) {
            pp_err(edt, 1111, PP_LOC_MACRO, 0, 0, 0, line);
            pp_output_free(&e);
            return;
        }
    }
    // The offset is taken after the growth above, and the counter moves on only when the record is
    // complete. The hash entry is set last, so a name never leads to a half-written record.
    int at = edt->qv_Define_cnt;
    unsigned char *r = edt->qv_Defineptr + at;
    precode_put_i32(r + MACRO_REC_LEN, e.cnt);
    precode_put_i32(r + MACRO_REC_POSWORD, (int32_t)QV_make_posword(edt->qv_headCurrentNo, line));
    precode_put_i32(r + MACRO_REC_NAME, hp);
    r[MACRO_REC_PARAMS] = (unsigned char)params;
    if (e.cnt)
        memcpy(r + MACRO_REC_BODY, e.buf, e.cnt);
    edt->qv_Define_cnt += size;
    QV_hashSetMacro(edt->qv_hashptr, hp, at);
    pp_output_free(&e);
}

// An unknown name is no error. QV_hashFindA is used and not QV_hashAddA, so that undefining a name
// does not enter it into the table.
void undefine_macro(QVPP *edt, const unsigned char *b, int length, int line)
{
    int p = skip_layout(b, 0, length);
    if (p >= length || !pp_is_ident_start(b, p, length)) {
        pp_err(edt, 4006, 0, 0, 0, 0, line);
        return;
    }
    int n = pp_ident_length(b, p, length);
    int hp = QV_hashFindA(edt->qv_hashptr, (const char *)b + p, n);
    if (!hp)
        return;
    int mac = QV_hashGetMacro(edt->qv_hashptr, hp);
    if (mac > 0) {
        // The record stays in the buffer, so the offsets of later records do not change. Its
        // length word is complemented and thereby turns negative, as 5 becomes -6, and the old
        // length can still be got back by complementing again.
        int *len = (int *)macro_record(edt, mac);
        *len = ~*len;
        QV_hashSetMacro(edt->qv_hashptr, hp, 0);
    }
}

// ------------------------------------------------------------------------
// Argument collection

typedef struct ARG_COLLECT {
    QVPP *edt;
    PP_ARGS *a;
    // Parentheses open inside the current argument. A comma separates arguments, and ")" ends the
    // list, only at depth 0, so F((1,2),3) has two arguments.
    int depth;
    // Offset in the argument text where the current argument begins; comparing it with text.cnt
    // tells whether the argument has any text yet.
    int argStart;
    // Set when layout or a comment was passed. The blank is not written until more text follows in
    // the same argument.
    int pending;
    int done;           // 1 at ")", 2 when the invocation ended without it
    // Line breaks taken up inside the invocation. expand_macro puts the same number back behind
    // the expansion.
    int lines;
    // Separates "F()" from "F(,)": both have an empty last argument, but only the second has seen
    // a comma.
    int commas;
} ARG_COLLECT;

// Writes at most one blank before the piece, and none at the start of an argument. Together with
// the reset in ac_end_arg this trims both ends and squeezes the middle: " a   b " is stored as "a
// b".
static void ac_put(ARG_COLLECT *s, const void *p, int n)
{
    PP_OUTPUT *t = &s->a->text;
    if (s->pending && t->cnt > s->argStart)
        enc_byte(s->edt, t, ' ');
    s->pending = 0;
    enc_bytes(s->edt, t, p, n);
}

static void ac_end_arg(ARG_COLLECT *s)
{
    PP_ARGS *a = s->a;
    // The count goes on beyond PP_MAX_ARGS although no further start or length is stored. The
    // argument check thus sees the true number, and readers must test an index against both count
    // and PP_MAX_ARGS.
    if (a->count < PP_MAX_ARGS) {
        a->start[a->count] = s->argStart;
        a->length[a->count] = a->text.cnt - s->argStart;
    }
    a->count++;
    static const char zeros[PP_ARG_TAIL] = {0, 0, 0, 0};
    // Each argument is followed by PP_ARG_TAIL zero bytes that its length leaves out. With the
    // arguments "a" and "bc" the second one starts at 1 + PP_ARG_TAIL and has length 2.
    enc_bytes(s->edt, &a->text, zeros, PP_ARG_TAIL);
    s->argStart = a->text.cnt;
    s->pending = 0;
}

// Turns a number token back into source text, because arguments are stored as text and scanned
// again later. The suffix keeps the type: an unsigned 7 becomes "7u" and a 64-bit one "7llu".
static void ac_put_number(ARG_COLLECT *s, const unsigned char *p)
{
    char buf[64];
    int n = 0;
    switch (p[0]) {
    case QV_HEAD_BYTE_CHAR: n = snprintf(buf, sizeof(buf), "%u", p[1]); break;
    case QV_HEAD_BYTE_USHORT: n = snprintf(buf, sizeof(buf), "%u", (unsigned)(p[1] | (p[2] << 8))); break;
    case QV_HEAD_BYTE_INT: n = snprintf(buf, sizeof(buf), "%d", (int)precode_i32(p + 1)); break;
    case QV_HEAD_BYTE_UINT: n = snprintf(buf, sizeof(buf), "%uu", (unsigned)precode_i32(p + 1)); break;
    case QV_HEAD_BYTE_INT64:
    case QV_HEAD_BYTE_UINT64: {
        long long v;
        memcpy(&v, p + 1, 8);
        n = snprintf(buf, sizeof(buf), p[0] == QV_HEAD_BYTE_INT64 ? "%lldll" : "%llullu", v);
        break;
    }
    case QV_HEAD_BYTE_FLOAT: {
        float f;
        memcpy(&f, p + 1, 4);
        n = snprintf(buf, sizeof(buf), "%.9gf", (double)f);
        break;
    }
    case QV_HEAD_BYTE_DOUBLE: {
        double d;
        memcpy(&d, p + 1, 8);
        n = snprintf(buf, sizeof(buf), "%.17g", d);
        // "%.17g" prints 2.0 as "2", which would come back as an integer. Text with neither a
        // point nor an exponent is therefore printed again with one decimal, as "2.0".
        if (!strchr(buf, '.') && !strchr(buf, 'e') && n < 60)
            n = snprintf(buf, sizeof(buf), "%.1f", d);
        break;
    }
    }
    ac_put(s, buf, n);
}

// Feeds text into the argument collector. In the invocation's own text
// (top) a line break counts a line and a directive line ends the
// invocation; substituted argument texts only add their bytes.
static int ac_feed(ARG_COLLECT *s, PP_SESSION *ses, const unsigned char *t, int i, int end,
                   PP_ARGS *outer, int top)
{
    QVPP *edt = s->edt;
    while (i < end && !s->done && !s->a->text.failed) {
        unsigned char c = t[i];
        if (pp_is_layout(c)) {
            if (c == QV_HEAD_OA && top) {
                edt->lineNo++;
                s->lines++;
                int j = skip_layout(t, i + 1, end);
                if (j < end && t[j] == '#') {
                    s->done = 2;
                    return i;
                }
            }
            s->pending = 1;
            i++;
            continue;
        }
        if (c == '/' && i + 1 < end && (t[i + 1] == '/' || t[i + 1] == '*')) {
            if (t[i + 1] == '/') {
                // The line break itself is left in place, so the layout branch counts it on the
                // next round.
                while (i < end && t[i] != QV_HEAD_OA)
                    i++;
            } else {
                i += 2;
                while (i < end && !(t[i] == '*' && i + 1 < end && t[i + 1] == '/')) {
                    if (t[i] == QV_HEAD_OA && top) {
                        edt->lineNo++;
                        s->lines++;
                    }
                    i++;
                }
                // Steps over the closing mark. In an unclosed comment i already equals end, and
                // the result is held there.
                i = i + 2 <= end ? i + 2 : end;
            }
            s->pending = 1;
            continue;
        }
        // Literals are handled before parentheses and commas, so the comma in "a,b" between quotes
        // does not split the argument. The bytes go one at a time because line breaks become '\n'
        // and QV_HEAD_INVALID bytes are left out.
        if (c == '"' || c == '\'' || c == '`' ||
            (c == 'L' && i + 1 < end && (t[i + 1] == '"' || t[i + 1] == '\'' || t[i + 1] == '`'))) {
            int e = pp_raw_literal_end(t, c == 'L' ? i + 1 : i, end);
            for (int k = i; k < e; k++) {
                unsigned char x = t[k];
                if (x == QV_HEAD_OA) {
                    if (top) {
                        edt->lineNo++;
                        s->lines++;
                    }
                    x = '\n';
                } else if (x == QV_HEAD_INVALID) {
                    continue;
                }
                ac_put(s, &x, 1);
            }
            i = e;
            continue;
        }
        // Text that is already stringized is copied with both its markers, so that commas and
        // parentheses in it have no effect and the later scan still finds its ends.
        if (c == QV_HEAD_BYTE_SHARP) {
            int e = i + 1;
            while (e < end && t[e] != QV_HEAD_BYTE_SHARP)
                e++;
            e = e < end ? e + 1 : end;
            ac_put(s, t + i, e - i);
            i = e;
            continue;
        }
        if (c >= QV_HEAD_BYTE_INCLUDE && c < QV_HEAD_BYTE_END) {
            int size = precode_token_size(t + i);
            if (i + size > end)
                return end;
            switch (c) {
            // A name token goes back to its spelling, since stringizing and pasting work on the
            // characters of an argument.
            case QV_HEAD_BYTE_VARIABLE: {
                int hp = precode_i32(t + i + 1);
                ac_put(s, QV_hashGetNamestrA(edt->qv_hashptr, hp), QV_hashGetNamelen(edt->qv_hashptr, hp));
                break;
            }
            case QV_HEAD_BYTE_DEF_ARG: {
                int k = t[i + 1] & 0x7F;
                // This happens when the body of one macro invokes another. With "G(x) F(x)" the x
                // in F's list is replaced by the argument G received; an index G has no argument
                // for adds nothing.
                if (outer && k < outer->count && k < PP_MAX_ARGS) {
                    const unsigned char *at = (const unsigned char *)outer->text.buf + outer->start[k];
                    if (t[i + 1] & 0x80) {
                        unsigned char mark = QV_HEAD_BYTE_SHARP;
                        ac_put(s, &mark, 1);
                        enc_bytes(edt, &s->a->text, at, outer->length[k]);
                        enc_byte(edt, &s->a->text, QV_HEAD_BYTE_SHARP);
                    } else {
                        int savedPending = s->pending;
                        // The blank is written before the argument is fed in, so it is there even
                        // when that argument turns out to be empty.
                        if (savedPending && s->a->text.cnt > s->argStart)
                            enc_byte(edt, &s->a->text, ' ');
                        s->pending = 0;
                        ac_feed(s, ses, at, 0, outer->length[k], NULL, 0);
                    }
                }
                break;
            }
            case QV_HEAD_BYTE_MACNAME: {
                int code = t[i + 1];
                if (code == QV_MAC_VA_ARGS && outer) {
                    int named = outer->params;
                    for (int k = named; k < outer->count && k < PP_MAX_ARGS && !s->done; k++) {
                        // The comma goes through ac_feed, not straight into the text, so that it
                        // separates arguments. With "G(...) F(__VA_ARGS__)" the call G(1,2) gives
                        // F two arguments, not one.
                        if (k > named)
                            ac_feed(s, ses, (const unsigned char *)",", 0, 1, NULL, 0);
                        ac_feed(s, ses, (const unsigned char *)outer->text.buf + outer->start[k], 0,
                                outer->length[k], NULL, 0);
                    }
                } else if (code < QV_MAC_COUNT) {
                    static const char *const names[QV_MAC_COUNT] = {
                        "__DATE__", "__TIME__", "__FILE__", "__LINE__", "__FUNCTION__", "__FUNCSIG__",
                        "__VA_ARGS__", "__is_class", "__is_enum", "__is_empty", "__is_base_of",
                        "__is_convertible_to", "__uuidof", "__if_exists", "__if_not_exists"};
                    ac_put(s, names[code], (int)strlen(names[code]));
                }
                break;
            }
            case QV_HEAD_BYTE_CONNECT:
                // Clears the waiting blank so that the texts on both sides of ## touch.
                s->pending = 0;
                break;
            case QV_HEAD_BYTE_STRING:
            case QV_HEAD_BYTE_WSTRING: {
                int off = precode_i32(t + i + 1);
                // A stored literal is a length word followed by its text at PRESTR_HEAD. The
                // length counts bytes, so a wide literal of 10 bytes has 5 characters, hence the
                // division by 2 below.
                int len = precode_i32(edt->preStr_ptr + off);
                if (c == QV_HEAD_BYTE_WSTRING)
                    ac_put(s, "L", 1);
                ac_put(s, "\"", 1);
                if (c == QV_HEAD_BYTE_STRING) {
                    enc_bytes(edt, &s->a->text, edt->preStr_ptr + off + PRESTR_HEAD, len);
                } else {
                    int bytes = 0;
                    char *a = QV_wideToChar(&bytes, (const wchar_t *)(edt->preStr_ptr + off + PRESTR_HEAD), len / 2);
                    enc_bytes(edt, &s->a->text, a, bytes);
                    free(a);
                }
                enc_byte(edt, &s->a->text, '"');
                break;
            }
            // These tokens have no spelling of their own and are left out of the argument text.
            case QV_HEAD_BYTE_INCLUDE:
            case QV_HEAD_BYTE_ORG:
            case QV_HEAD_BYTE_LINE:
            case QV_HEAD_BYTE_parapos:
                break;
            default:
                ac_put_number(s, t + i);
                break;
            }
            i += size;
            continue;
        }
        if (c == '(') {
            s->depth++;
        } else if (c == ')') {
            if (s->depth == 0) {
                if (top) {
                    // "F()" and "F( )" give no argument at all, while "F(,)" gives two empty ones:
                    // the comma closes the first and this line the second.
                    if (!(s->a->count == 0 && s->a->text.cnt == s->argStart && s->commas == 0))
                        ac_end_arg(s);
                    s->done = 1;
                    return i + 1;
                }
            } else {
                s->depth--;
            }
        } else if (c == ',' && s->depth == 0) {
            s->commas++;
            ac_end_arg(s);
            i++;
            continue;
        }
        // Inner parentheses, and commas inside them, come down to here and become part of the
        // argument's text.
        ac_put(s, &c, 1);
        i++;
    }
    return i;
}

// Collects the arguments from the position behind "(". Returns 1 when the
// closing ")" was found.
static int collect_arguments(QVPP *edt, PP_SESSION *ses, const unsigned char *t, int *pos, int end,
                             PP_ARGS *a, PP_ARGS *outer, int *lines)
{
    ARG_COLLECT s = {edt, a, 0, 0, 0, 0, 0, 0};
    // The flags are put back to their former values instead of being cleared, so a collection that
    // runs while they are already set leaves them set.
    unsigned char savedArg = edt->argFlag, savedConnect = edt->connect_flag;
    edt->argFlag = 1;
    edt->connect_flag = 1;
    a->text.cnt = 0;
    a->count = 0;
    int i = ac_feed(&s, ses, t, *pos, end, outer, 1);
    // The input ended before ")". The argument begun so far is still closed, so that count, start
    // and length agree with the text.
    if (!s.done && (a->text.cnt > s.argStart || s.commas || a->count))
        ac_end_arg(&s);
    edt->argFlag = savedArg;
    edt->connect_flag = savedConnect;
    *pos = i;
    *lines += s.lines;
    // Three results: -1 when the text buffer failed, 1 when ")" was found, and 0 when the list
    // ended without it.
    if (a->text.failed)
        return -1;
    return s.done == 1;
}

// ------------------------------------------------------------------------
// Expansion

static int on_expansion_stack(QVPP *edt, int hp)
{
    // pre_redcnt is the index of the top row and not a count, hence the "<=". The name's hash
    // position is kept in the fifth int of each row.
    const char *rows = (const char *)edt->pre_redbuf;
    for (int k = 0; k <= edt->pre_redcnt; k++)
        if (((const int *)(rows + k * sizeof(CASE_STRUCT)))[4] == hp)
            return 1;
    return 0;
}

// Enters a name so that its own body cannot expand it again: with "#define A A+1" the inner A
// stays a plain name. expand_macro takes the row off by lowering pre_redcnt.
static int push_expansion(QVPP *edt, int hp)
{
    // The new row has index pre_redcnt + 1, so pre_redcnt + 2 rows are needed. With the top at 3
    // and room for 4 rows, 5 > 4 makes the table grow.
    if (edt->pre_redcnt + 2 > edt->pre_redtal) {
        if (!QV_growRealloc(&edt->pre_redbuf, edt->pre_redcnt + 1, &edt->pre_redtal, 16,
                            sizeof(CASE_STRUCT), 0)) {
            pp_err(edt, 1111, PP_LOC_EXPANSION, 0, 0, 0, -1);
            return 0;
        }
    }
    edt->pre_redcnt++;
    CASE_STRUCT *row = (CASE_STRUCT *)edt->pre_redbuf + edt->pre_redcnt;
    memset(row, 0, sizeof(*row));
    ((int *)row)[4] = hp;
    return 1;
}

// Re-scans a raw text (an argument) into the output.
// Macro text is rescanned as source: the blanks that argument collection
// writes between tokens become layout bytes first, as they are in a source
// file (the scanner takes a raw blank for a character).
static void rescan_raw(QVPP *edt, PP_SESSION *ses, const unsigned char *t, int from, int len,
                       PP_OUTPUT *out, int *lastStr, unsigned char *cond)
{
    int raw = 0;
    for (int i = from; i < len && !raw; i++)
        raw = t[i] == ' ' || t[i] == '\t';
    // Text without blanks or tabs needs no change and is scanned where it lies; the copy is made
    // only for the others.
    if (!raw) {
        int p = from;
        preprocess_text(edt, ses, t, &p, len, out, lastStr, NULL, cond);
        return;
    }
    unsigned char *copy = (unsigned char *)malloc((size_t)len + QV_PRECODE_TAIL);
    if (!copy) {
        QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
        out->failed = 1;
        return;
    }
    // Copied from offset 0 and not from "from", so that positions mean the same in the copy. Bytes
    // before "from" are not changed or scanned.
    memcpy(copy, t, (size_t)len);
    memset(copy + len, 0, QV_PRECODE_TAIL);
    for (int i = from; i < len; i++) {
        if (copy[i] == ' ')
            copy[i] = QV_HEAD_SPACE;
        else if (copy[i] == '\t')
            copy[i] = QV_HEAD_09;
    }
    int p = from;
    preprocess_text(edt, ses, copy, &p, len, out, lastStr, NULL, cond);
    free(copy);
}

// Expects *pos behind the macro name. Returns 1 when the invocation was dealt with, even if its
// body was not put out because of an error, and moves *pos behind it. Returns 0 for a
// function-like name without arguments, which goes out as a plain name, or on failure, and then
// leaves *pos alone.
int expand_macro(QVPP *edt, PP_SESSION *ses, const unsigned char *t, int *pos, int end,
                 PP_OUTPUT *out, int macro, int namePos, int *lastStr, PP_ARGS *outerArgs,
                 unsigned char *cond)
{
    int i = *pos;
    int lines = 0;
    // Look ahead for "(" over layout and comments.
    int j = i, lookLines = 0;
    for (;;) {
        while (j < end && pp_is_layout(t[j]) && t[j] != QV_HEAD_RETURN) {
            if (t[j] == QV_HEAD_OA)
                lookLines++;
            j++;
        }
        if (j + 1 < end && t[j] == '/' && t[j + 1] == '*') {
            int k = j + 2;
            int l = 0;
            while (k + 1 < end && !(t[k] == '*' && t[k + 1] == '/')) {
                if (t[k] == QV_HEAD_OA)
                    l++;
                k++;
            }
            // An unclosed comment ends the search with j at its "/", so no parenthesis is found.
            if (k + 1 >= end)
                break;
            lookLines += l;
            j = k + 2;
            continue;
        }
        if (j + 1 < end && t[j] == '/' && t[j + 1] == '/') {
            while (j < end && t[j] != QV_HEAD_OA)
                j++;
            continue;
        }
        break;
    }
    int paren = j < end && t[j] == '(';
    int params = macro_params(edt, macro);
    if (paren && params == MACRO_OBJECT_LIKE) {
        // An object-like alias of another macro takes the arguments.
        for (int links = 0; links < PP_MAX_ALIAS_CHAIN; links++) {
            unsigned char *r = macro_record(edt, macro);
            // An alias is a body of exactly one name token, 1 + 4 = 5 bytes. With "#define G F"
            // the call G(1) goes on as F(1), and namePos changes too, so that F is the name
            // entered on the expansion stack. The limit on links ends circles such as A to B to A.
            if (precode_i32(r) != 5 || r[MACRO_REC_BODY] != QV_HEAD_BYTE_VARIABLE)
                break;
            int target = precode_i32(r + MACRO_REC_BODY + 1);
            int m = QV_hashGetMacro(edt->qv_hashptr, target);
            if (m <= 0 || target == precode_i32(r + MACRO_REC_NAME))
                break;
            macro = m;
            namePos = target;
            params = macro_params(edt, macro);
            if (params != MACRO_OBJECT_LIKE)
                break;
        }
    }
    if (params != MACRO_OBJECT_LIKE && !paren) {
        // A function-like name without "(": a parameter whose argument is a
        // parenthesised text supplies the arguments.
        if (j + 1 < end && t[j] == QV_HEAD_BYTE_DEF_ARG && !(t[j + 1] & 0x80) && outerArgs) {
            int k = t[j + 1];
            // With "AP(f,x) f x" the call AP(SQ,(3)) gets here for SQ: the next token is parameter
            // x, whose text "(3)" serves as the argument list.
            if (k < outerArgs->count && k < PP_MAX_ARGS && outerArgs->length[k] > 0 &&
                outerArgs->text.buf[outerArgs->start[k]] == '(') {
                int len = outerArgs->length[k];
                unsigned char *copy = (unsigned char *)malloc(len + PP_ARG_TAIL);
                if (!copy) {
                    pp_err(edt, 1111, PP_LOC_ARGS, 0, 0, 0, -1);
                    return 0;
                }
                memcpy(copy, outerArgs->text.buf + outerArgs->start[k], len);
                memset(copy + len, 0, PP_ARG_TAIL);
                int p = 0;
                // No outer arguments are passed, because the copied text was already substituted
                // when it was collected.
                expand_macro(edt, ses, copy, &p, len, out, macro, namePos, lastStr, NULL, cond);
                // What follows the closing parenthesis in that argument is still output: "(3)+1"
                // invokes the macro with 3 and then scans "+1".
                rescan_raw(edt, ses, copy, p, len, out, lastStr, cond);
                free(copy);
                *pos = j + 2;
                return 1;
            }
        }
        pp_put_token(edt, out, QV_HEAD_BYTE_VARIABLE, &namePos, 4);
        return 0;
    }
    // Every way out from here on must hand the block back with pp_give_back_args, as the failure
    // exit below does too.
    PP_ARGS *a = pp_take_args(edt, ses);
    if (!a) {
        pp_err(edt, 4182, macro, edt->existNest, QV_DIRECTIVE_define, 0, -1);
        return 0;
    }
    a->macro = macro;
    a->outer = outerArgs;
    a->params = params == MACRO_OBJECT_LIKE ? 0 : (params & 0x7F);
    a->variadic = params != MACRO_OBJECT_LIKE && (params & MACRO_VARIADIC);
    // Cleared when the body must not be put out. The arguments are still consumed and their line
    // breaks still written, so scanning goes on behind the invocation.
    int expand = 1;
    if (paren && params != MACRO_OBJECT_LIKE) {
        edt->lineNo += lookLines;
        lines += lookLines;
        i = j + 1;
        int r = collect_arguments(edt, ses, t, &i, end, a, outerArgs, &lines);
        if (r < 0) {
            out->failed = 1;
            pp_give_back_args(ses);
            return 0;
        }
    }
    if (edt->pre_redcnt >= PP_MAX_EXPANSION_STACK) {
        pp_err(edt, 4182, macro, edt->pre_redcnt, QV_DIRECTIVE_define, 0, -1);
        expand = 0;
    } else if (params != MACRO_OBJECT_LIKE) {
        int named = params & 0x7F;
        int variadic = params & MACRO_VARIADIC;
        int given = a->count;
        if (given == 1 && named == 0 && !variadic && a->length[0] == 0)
            given = 0;
        // A variadic macro takes any surplus. For F(a, ...) the call F(1) passes with given and
        // named both 1, whereas for F(a, b) it has 1 < 2 and reports 4003.
        if ((!variadic && given > named)) {
            pp_err(edt, 4002, macro, given, named, 0, -1);
            expand = 0;
        } else if (given < named) {
            pp_err(edt, 4003, macro, given, named, 0, -1);
            expand = 0;
        }
    } else if (paren && edt->ifFlag) {
        pp_err(edt, 4068, macro, 0, 0, 0, -1);
        expand = 0;
    }
    if (expand && edt->existNest >= PP_MAX_EXPANSION_NEST) {
        pp_err(edt, 4182, macro, edt->existNest, QV_DIRECTIVE_define, 0, -1);
        expand = 0;
    }
    // The name stays on the stack just while its body runs. Nested expansions raise and lower both
    // counters in pairs, so the two decrements below remove this invocation's own entry.
    if (expand && push_expansion(edt, namePos)) {
        edt->existNest++;
        unsigned char *r = macro_record(edt, macro);
        int n = precode_i32(r);
        int p = 0;
        preprocess_text(edt, ses, r + MACRO_REC_BODY, &p, n, out, lastStr, a, cond);
        edt->existNest--;
        edt->pre_redcnt--;
    }
    pp_give_back_args(ses);
    // Puts back the breaks swallowed by the argument list, so that the output keeps its line
    // count: a call spread over three lines is followed by two QV_HEAD_OA bytes.
    for (int k = 0; k < lines; k++)
        pp_put_byte(edt, out, QV_HEAD_OA);
    *pos = i;
    return 1;
}

// ------------------------------------------------------------------------
// Tokens of re-scanned bodies

static const unsigned char *arg_text(PP_ARGS *a, int k, int *len)
{
    // An argument that was not given reads as empty text, never as a null pointer, so callers need
    // no test of their own.
    if (!a || k >= a->count || k >= PP_MAX_ARGS) {
        *len = 0;
        return (const unsigned char *)"";
    }
    *len = a->length[k];
    return (const unsigned char *)a->text.buf + a->start[k];
}

// The stringized text of an argument: marker 23, the text with __LINE__ as
// the current line, marker 23.
static void stringize_text(QVPP *edt, PP_OUTPUT *s, const unsigned char *at, int len)
{
    enc_byte(edt, s, QV_HEAD_BYTE_SHARP);
    int i = 0;
    while (i < len) {
        if (pp_is_ident_start(at, i, len)) {
            int n = pp_ident_length(at, i, len);
            if (n == 8 && memcmp(at + i, "__LINE__", 8) == 0) {
                char buf[16];
                int k = snprintf(buf, sizeof(buf), "%d", edt->lineNo);
                enc_bytes(edt, s, buf, k);
            } else {
                enc_bytes(edt, s, at + i, n);
            }
            i += n;
        } else if (at[i] == '"' || at[i] == '\'' || at[i] == '`') {
            // Literals are copied whole, so a __LINE__ between quotes keeps its spelling.
            int e = pp_raw_literal_end(at, i, len);
            enc_bytes(edt, s, at + i, e - i);
            i = e;
        } else {
            enc_byte(edt, s, at[i]);
            i++;
        }
    }
    enc_byte(edt, s, QV_HEAD_BYTE_SHARP);
}

// Stringized text of parameter k; the variadic parameter stands for all
// variadic arguments, joined by ", ".
static void stringize_parameter(QVPP *edt, PP_OUTPUT *s, PP_ARGS *a, int k)
{
    int len = 0;
    // Index a->params is the one enc_identifier gives to #__VA_ARGS__; every other index is a
    // named parameter.
    if (!a->variadic || k != a->params) {
        const unsigned char *at = arg_text(a, k, &len);
        stringize_text(edt, s, at, len);
        return;
    }
    PP_OUTPUT joined = {};
    for (int m = a->params; m < a->count && m < PP_MAX_ARGS; m++) {
        if (m > a->params)
            enc_bytes(edt, &joined, ", ", 2);
        const unsigned char *at = arg_text(a, m, &len);
        enc_bytes(edt, &joined, at, len);
    }
    stringize_text(edt, s, (const unsigned char *)(joined.buf ? joined.buf : ""), joined.cnt);
    // The joined text is a buffer of its own, so its failure has to be carried over to s, which is
    // the one the callers check.
    if (joined.failed)
        s->failed = 1;
    pp_output_free(&joined);
}

static void write_stringized(QVPP *edt, PP_SESSION *ses, PP_OUTPUT *out, int *lastStr, PP_ARGS *a,
                             int k, int wide)
{
    // The session's buffer is used again for each stringized parameter. Only its count is reset,
    // and the text is consumed by scan_string_literal before the next use.
    PP_OUTPUT &s = ses->stringized;
    s.cnt = 0;
    s.failed = 0;
    stringize_parameter(edt, &s, a, k);
    if (!s.failed) {
        int p = 0;
        scan_string_literal(edt, ses, (const unsigned char *)s.buf, &p, s.cnt, out, wide, lastStr, NULL, 1, 0);
    } else {
        out->failed = 1;
    }
}

static int variadic_empty(PP_ARGS *a)
{
    // For F(a, ...) the call F(1) has count 1 and counts as empty; F(1,) has count 2 and does not,
    // although its second argument has no text.
    return a->count <= a->params;
}

// Tells whether the text at pos is __VA_ARGS__, with or without ## before it, in an invocation
// that gave no variadic arguments. For a body ending in ", ##__VA_ARGS__" it is true at the
// position behind the comma. args must not be null.
int pp_drop_vaargs_comma(QVPP *edt, const unsigned char *t, int pos, int end, PP_ARGS *args)
{
    (void)edt;
    if (!args->variadic || !variadic_empty(args))
        return 0;
    int j = skip_layout(t, pos, end);
    if (j < end && t[j] == QV_HEAD_BYTE_CONNECT)
        j = skip_layout(t, j + 1, end);
    return j + 1 < end && t[j] == QV_HEAD_BYTE_MACNAME && t[j + 1] == QV_MAC_VA_ARGS;
}

// A plain parameter: its argument re-scanned, or, when it is one
// function-like macro name and "(" follows, that macro invoked.
static void replace_parameter(QVPP *edt, PP_SESSION *ses, const unsigned char *t, int *pos, int end,
                              PP_OUTPUT *out, int *lastStr, PP_ARGS *args, unsigned char *cond, int k)
{
    int len = 0;
    const unsigned char *at = arg_text(args, k, &len);
    // The whole argument has to be a single name; "SQ+1" goes to the plain rescan below.
    if (len > 0 && pp_is_ident_start(at, 0, len) && pp_ident_length(at, 0, len) == len) {
        int hp = QV_hashFindA(edt->qv_hashptr, (const char *)at, len);
        int mac = hp ? QV_hashGetMacro(edt->qv_hashptr, hp) : 0;
        if (mac > 0 && !edt->pCmem && macro_params(edt, mac) != MACRO_OBJECT_LIKE) {
            int j = skip_layout(t, *pos, end);
            // With "CALL(f) f(1)" the call CALL(SQ) finds "(" in the body behind the parameter, so
            // SQ takes its arguments from the body and pos moves behind them.
            if (j < end && t[j] == '(') {
                expand_macro(edt, ses, t, pos, end, out, mac, hp, lastStr, args, cond);
                return;
            }
            // The next parameter may hold the parenthesised list, which expand_macro examines. If
            // it does not, the name goes out as a plain token and pos stays put, so that parameter
            // is handled next.
            if (j + 1 < end && t[j] == QV_HEAD_BYTE_DEF_ARG && !(t[j + 1] & 0x80)) {
                expand_macro(edt, ses, t, pos, end, out, mac, hp, lastStr, args, cond);
                return;
            }
        }
    }
    rescan_raw(edt, ses, at, 0, len, out, lastStr, cond);
}

// Handles one token at *pos and moves *pos behind whatever it used. Returns 0 only for a token cut
// off by end; a failed allocation still returns 1 and shows in out->failed.
int pp_body_token(QVPP *edt, PP_SESSION *ses, const unsigned char *t, int *pos, int end,
                  PP_OUTPUT *out, int *lastStr, PP_ARGS *args, unsigned char *cond)
{
    int i = *pos;
    unsigned char kind = t[i];
    int size = precode_token_size(t + i);
    if (i + size > end) {
        *pos = end;
        return 0;
    }
    switch (kind) {
    case QV_HEAD_BYTE_VARIABLE: {
        int hp = precode_i32(t + i + 1);
        int mac = QV_hashGetMacro(edt->qv_hashptr, hp);
        *pos = i + 5;
        // A "defined" that comes from a macro body while ifFlag is set. The name after it must be
        // tested and not expanded, so the whole operator is replaced here by an integer token, 1
        // or 0. When no name follows, "defined" is treated like any other name.
        if (edt->ifFlag && QV_hashGetNamelen(edt->qv_hashptr, hp) == 7 &&
            memcmp(QV_hashGetNamestrA(edt->qv_hashptr, hp), "defined", 7) == 0) {
            int j = skip_layout(t, i + 5, end);
            int paren = j < end && t[j] == '(';
            if (paren)
                j = skip_layout(t, j + 1, end);
            if (j + 5 <= end && t[j] == QV_HEAD_BYTE_VARIABLE) {
                int name = precode_i32(t + j + 1);
                // Predefined names have no record in the hash table, so they are looked up
                // separately to count as defined.
                int d = QV_hashGetMacro(edt->qv_hashptr, name) > 0 ||
                        predefined_name_code((const unsigned char *)QV_hashGetNamestrA(edt->qv_hashptr, name), 0,
                                             QV_hashGetNamelen(edt->qv_hashptr, name), NULL) >= 0;
                j = skip_layout(t, j + 5, end);
                if (paren) {
                    if (j < end && t[j] == ')')
                        j++;
                    else
                        pp_err(edt, 2060, 0, 0, ')', '(', -1);
                }
                unsigned char op[4];
                precode_put_i32(op, d);
                pp_put_token(edt, out, QV_HEAD_BYTE_INT, op, 4);
                *pos = j;
                return 1;
            }
            if (j + 1 < end && t[j] == QV_HEAD_BYTE_MACNAME) {
                j = skip_layout(t, j + 2, end);
                if (paren && j < end && t[j] == ')')
                    j++;
                unsigned char op[4];
                precode_put_i32(op, 1);
                pp_put_token(edt, out, QV_HEAD_BYTE_INT, op, 4);
                *pos = j;
                return 1;
            }
        }
        // A name already being expanded is copied unchanged, which ends the recursion of a macro
        // that names itself.
        if (mac > 0 && !edt->pCmem && !on_expansion_stack(edt, hp)) {
            // If expand_macro finds no arguments, p stays just behind the name and scanning
            // continues there.
            int p = i + 5;
            expand_macro(edt, ses, t, &p, end, out, mac, hp, lastStr, args, cond);
            *pos = p;
            return 1;
        }
        pp_put_bytes(edt, out, t + i, 5);
        return 1;
    }
    case QV_HEAD_BYTE_DEF_ARG: {
        int k = t[i + 1] & 0x7F;
        *pos = i + 2;
        // Outside an invocation there is nothing to substitute, and the parameter token
        // disappears.
        if (!args)
            return 1;
        if (t[i + 1] & 0x80)
            write_stringized(edt, ses, out, lastStr, args, k, 0);
        else
            replace_parameter(edt, ses, t, pos, end, out, lastStr, args, cond, k);
        return 1;
    }
    case QV_HEAD_BYTE_MACNAME: {
        int code = t[i + 1];
        *pos = i + 2;
        if (code == QV_MAC_VA_ARGS && args) {
            // Starts behind the named parameters. Each argument is rescanned on its own and the
            // commas go straight to the output; with no variadic arguments nothing is written.
            for (int k = args->params; k < args->count && k < PP_MAX_ARGS; k++) {
                if (k > args->params)
                    pp_put_byte(edt, out, ',');
                int len = 0;
                const unsigned char *at = arg_text(args, k, &len);
                rescan_raw(edt, ses, at, 0, len, out, lastStr, cond);
            }
            return 1;
        }
        // The predefined names with a string value become literals now; __LINE__ and the rest are
        // passed on as tokens.
        if (code <= QV_MAC_FILE && lastStr) {
            char buf[PP_PATH_MAX + 64];
            int n = predefined_macro_text(edt, code, buf, sizeof(buf));
            pp_write_string(edt, ses, out, lastStr, buf, n, 0);
            return 1;
        }
        pp_put_bytes(edt, out, t + i, 2);
        return 1;
    }
    case QV_HEAD_BYTE_STRING:
    case QV_HEAD_BYTE_WSTRING: {
        *pos = i + 5;
        int off = precode_i32(t + i + 1);
        // A literal right behind another one goes through pp_write_string together with lastStr
        // instead of being copied as a token. Its text is copied out first, so the call does not
        // read from preStr_ptr.
        if (lastStr && pp_last_is_string(out, *lastStr)) {
            int len = precode_i32(edt->preStr_ptr + off);
            char *copy = (char *)malloc(len + 1);
            if (!copy) {
                pp_err(edt, 1111, PP_LOC_LITERAL, 0, 0, 0, -1);
                out->failed = 1;
                return 1;
            }
            memcpy(copy, edt->preStr_ptr + off + PRESTR_HEAD, len);
            pp_write_string(edt, ses, out, lastStr, copy, len, kind == QV_HEAD_BYTE_WSTRING);
            free(copy);
            return 1;
        }
        int at = out->cnt;
        pp_put_bytes(edt, out, t + i, 5);
        // Remembers where this literal token starts in the output, so that the next one can be
        // recognised as its neighbour.
        if (lastStr && !out->failed)
            *lastStr = at;
        return 1;
    }
    case QV_HEAD_BYTE_SHARP: {
        int p = i;
        scan_string_literal(edt, ses, t, &p, end, out, 0, lastStr, NULL, 1, 0);
        *pos = p;
        return 1;
    }
    // Pasting itself is done by pp_try_paste; a ## that arrives here alone writes nothing.
    case QV_HEAD_BYTE_CONNECT:
        *pos = i + 1;
        return 1;
    case QV_HEAD_BYTE_INCLUDE:
        // The header number is set as well as copied, because QV_make_posword in define_macro uses
        // it for the position of later definitions.
        edt->qv_headCurrentNo = precode_i32(t + i + 1);
        pp_put_bytes(edt, out, t + i, size);
        *pos = i + size;
        return 1;
    default:
        pp_put_bytes(edt, out, t + i, size);
        *pos = i + size;
        return 1;
    }
}

// ------------------------------------------------------------------------
// Token pasting

static int body_element_end(const unsigned char *t, int i, int end)
{
    // Needs i < end. Splits the body in the same way as define_macro encodes it, so that a ##
    // stands exactly at the returned position. A token reaching beyond end is clipped to end.
    unsigned char c = t[i];
    if (c >= QV_HEAD_BYTE_INCLUDE && c < QV_HEAD_BYTE_END) {
        int k = i + precode_token_size(t + i);
        return k < end ? k : end;
    }
    if (c == '"' || c == '\'' || c == '`')
        return pp_raw_literal_end(t, i, end);
    if (c == 'L' && i + 1 < end && (t[i + 1] == '"' || t[i + 1] == '\'' || t[i + 1] == '`'))
        return pp_raw_literal_end(t, i + 1, end);
    if ((c >= '0' && c <= '9') || (c == '.' && i + 1 < end && t[i + 1] >= '0' && t[i + 1] <= '9'))
        return pp_raw_number_end(t, i, end);
    if (pp_is_ident_start(t, i, end))
        return i + pp_ident_length(t, i, end);
    return i + 1;
}

// Appends the text of the element [i, e) to the paste buffer.
static void paste_element(QVPP *edt, PP_OUTPUT *pb, const unsigned char *t, int i, int e, PP_ARGS *args)
{
    unsigned char c = t[i];
    if (c == QV_HEAD_BYTE_VARIABLE) {
        int hp = precode_i32(t + i + 1);
        enc_bytes(edt, pb, QV_hashGetNamestrA(edt->qv_hashptr, hp), QV_hashGetNamelen(edt->qv_hashptr, hp));
    } else if (c == QV_HEAD_BYTE_DEF_ARG) {
        int len = 0;
        // Pasting takes the argument's text as it was written, without expanding it: CAT(x,N)
        // gives xN even when N is a macro. An empty argument adds nothing.
        const unsigned char *at = arg_text(args, t[i + 1] & 0x7F, &len);
        if (t[i + 1] & 0x80)
            stringize_parameter(edt, pb, args, t[i + 1] & 0x7F);
        else
            enc_bytes(edt, pb, at, len);
    } else if (c == QV_HEAD_BYTE_MACNAME) {
        // Codes other than QV_MAC_VA_ARGS arrive only for the left operand, since pp_try_paste
        // stops when it meets one on the right.
        int code = t[i + 1];
        char buf[PP_PATH_MAX + 64];
        if (code <= QV_MAC_FILE) {
            int n = predefined_macro_text(edt, code, buf, sizeof(buf));
            enc_byte(edt, pb, '"');
            enc_bytes(edt, pb, buf, n);
            enc_byte(edt, pb, '"');
        } else if (code == QV_MAC_LINE) {
            int n = snprintf(buf, sizeof(buf), "%d", edt->lineNo);
            enc_bytes(edt, pb, buf, n);
        } else if (code == QV_MAC_VA_ARGS && args) {
            for (int k = args->params; k < args->count && k < PP_MAX_ARGS; k++) {
                int len = 0;
                const unsigned char *at = arg_text(args, k, &len);
                if (k > args->params)
                    enc_byte(edt, pb, ',');
                enc_bytes(edt, pb, at, len);
            }
        }
    } else if (c >= QV_HEAD_BYTE_INCLUDE && c < QV_HEAD_BYTE_END) {
        // other tokens take no part in pasting
    } else {
        enc_bytes(edt, pb, t + i, e - i);
    }
}

// Recognises the prefix in L ## "x" and L ## #x, the cases in which a literal on the right joins
// the left side as a wide one.
static int paste_is_just_L(const PP_OUTPUT *pb)
{
    return pb->cnt == 1 && pb->buf[0] == 'L';
}

// Emits the paste buffer: a macro name is expanded (arguments from the
// body that follows), anything else is tokenised.
static void paste_flush(QVPP *edt, PP_SESSION *ses, const unsigned char *t, int *pos, int end,
                        PP_OUTPUT *out, int *lastStr, PP_ARGS *args, unsigned char *cond)
{
    PP_OUTPUT *pb = &args->paste;
    if (pb->cnt == 0)
        return;
    if (pb->failed) {
        out->failed = 1;
        pb->cnt = 0;
        return;
    }
    const unsigned char *b = (const unsigned char *)pb->buf;
    // Only a result that is one identifier from end to end is looked up as a macro. With CAT(SQ,R)
    // the name SQR is invoked, and a "(" that follows in the body supplies its arguments.
    if (pp_is_ident_start(b, 0, pb->cnt) && pp_ident_length(b, 0, pb->cnt) == pb->cnt) {
        int hp = QV_hashAddA(&edt->qv_hashptr, (const char *)b, pb->cnt);
        int mac = hp ? QV_hashGetMacro(edt->qv_hashptr, hp) : 0;
        // Emptied before the expansion, because pp_try_paste flushes once more at its end if it
        // finds text here.
        pb->cnt = 0;
        if (!hp) {
            pp_err(edt, 1111, PP_LOC_OUTPUT, 0, 0, 0, -1);
            out->failed = 1;
            return;
        }
        if (mac > 0 && !edt->pCmem && !on_expansion_stack(edt, hp)) {
            expand_macro(edt, ses, t, pos, end, out, mac, hp, lastStr, args, cond);
            return;
        }
        pp_put_token(edt, out, QV_HEAD_BYTE_VARIABLE, &hp, 4);
        return;
    }
    static const unsigned char zeros[PP_ARG_TAIL] = {0, 0, 0, 0};
    // The rescan gets zero bytes behind the text, while n leaves them out of its length.
    enc_bytes(edt, pb, zeros, PP_ARG_TAIL);
    int n = pb->cnt - PP_ARG_TAIL;
    // The text is moved out: re-scanning may paste again at this depth.
    unsigned char *copy = (unsigned char *)malloc(pb->cnt);
    if (!copy) {
        pp_err(edt, 1111, PP_LOC_ARGS, 0, 0, 0, -1);
        out->failed = 1;
        pb->cnt = 0;
        return;
    }
    memcpy(copy, pb->buf, pb->cnt);
    pb->cnt = 0;
    ses->inPaste++;
    rescan_raw(edt, ses, copy, 0, n, out, lastStr, cond);
    ses->inPaste--;
    free(copy);
}

// Returns 0 with *pos unchanged when the element there is not followed by ##. Otherwise it works
// through the whole chain, so a ## b ## c is gathered in one buffer and put out once. args must
// not be null, since its paste buffer is used.
int pp_try_paste(QVPP *edt, PP_SESSION *ses, const unsigned char *t, int *pos, int end,
                 PP_OUTPUT *out, int *lastStr, PP_ARGS *args, unsigned char *cond)
{
    int i = *pos;
    if (t[i] == QV_HEAD_BYTE_CONNECT)
        return 0;
    int e = body_element_end(t, i, end);
    if (e >= end || t[e] != QV_HEAD_BYTE_CONNECT)
        return 0;
    PP_OUTPUT *pb = &args->paste;
    pb->cnt = 0;
    pb->failed = 0;
    paste_element(edt, pb, t, i, e, args);
    i = e;
    while (i < end && t[i] == QV_HEAD_BYTE_CONNECT) {
        i = skip_layout(t, i + 1, end);
        if (i >= end)
            break;
        unsigned char c = t[i];
        int k = body_element_end(t, i, end);
        int literal = c == '"' || c == '\'' || c == '`';
        if (c == QV_HEAD_BYTE_MACNAME && t[i + 1] != QV_MAC_VA_ARGS) {
            // What was gathered is put out and the loop ends with i at this element, unless the
            // flush used it up as an argument list, so the name is then handled as an ordinary
            // body token.
            paste_flush(edt, ses, t, &i, end, out, lastStr, args, cond);
            break;
        }
        // Only L can join with a quoted literal. In x ## "s" the x is put out first and the
        // literal is left for the normal scan.
        if (literal && !paste_is_just_L(pb)) {
            paste_flush(edt, ses, t, &i, end, out, lastStr, args, cond);
            break;
        }
        if (c == QV_HEAD_BYTE_DEF_ARG && (t[i + 1] & 0x80)) {
            // The prefix is dropped and the parameter is written as a wide literal instead. The
            // buffer is then empty, and the chain goes on behind the parameter.
            if (paste_is_just_L(pb)) {
                pb->cnt = 0;
                write_stringized(edt, ses, out, lastStr, args, t[i + 1] & 0x7F, 1);
                i = k;
                continue;
            }
            paste_flush(edt, ses, t, &i, end, out, lastStr, args, cond);
            break;
        }
        paste_element(edt, pb, t, i, k, args);
        i = k;
    }
    // Still set when the chain ran to its end; the branches that leave the loop early have already
    // emptied it.
    if (pb->cnt)
        paste_flush(edt, ses, t, &i, end, out, lastStr, args, cond);
    *pos = i;
    return 1;
}
