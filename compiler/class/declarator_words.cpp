/* declarator_words.cpp - the words around declarators and class heads:
 * __declspec groups with uuid, the trailing words after a function
 * declarator or class name, the align(n) value, and the test that
 * `typename` stands inside a template.
 *
 * The special names (final, sealed, override, uuid, align) are entered in
 * the name table on first use; their hash positions live in the context's
 * CC_KEYW_* words, so a compile without them never adds them.
 */
#include <ctype.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

// Location codes handed to the error calls: the first goes with C2059 for a missing parenthesis
// after the uuid string, the second with C1111 when the pool has no room for the GUID.
enum { LOC_UUID_PAREN = 379, LOC_UUID_POOL = 32202 };

static int special_name(QVPP *edt, int *slot, const char *text)
{
    // A slot of 0 means the name has not been entered yet. Later calls return the cached position,
    // so comparing a token id with a special name costs no further table lookup.
    if (*slot == 0)
        *slot = find_or_add_name(edt, text, (int)strlen(text), 1);
    return *slot;
}

/* ------------------------------------------------------------------------
 * __declspec(uuid("...")) and other __declspec groups
 */
static int hex_digit(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = tolower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
}

// Reads the digits most significant first: "1F" gives 1 * 16 + 15 = 31. Eight digits are the most
// an unsigned int holds.
static unsigned int hex_value(const char *s, int n)
{
    unsigned int v = 0;
    for (int i = 0; i < n; i++)
        v = v * 16 + (unsigned int)hex_digit((unsigned char)s[i]);
    return v;
}

/* The 16 GUID bytes of a uuid text; 0 when its form is wrong. */
static int guid_from_text(const char *text, int len, unsigned char guid[16])
{
    // The braced form is reduced to the plain 36 characters, so every index below counts from the
    // first digit.
    if (len == 38 && text[0] == '{' && text[37] == '}') {
        text++;
        len = 36;
    }
    // The length is tested first, which keeps the four dash positions inside the text.
    if (len != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return 0;
    unsigned int d1 = hex_value(text, 8);
    unsigned int d2 = hex_value(text + 9, 4);
    unsigned int d3 = hex_value(text + 14, 4);
    // The first three fields are stored as integers, low byte first for d2 and d3 and in host
    // order for d1. The text "1234" in the second field becomes the bytes 34 12.
    memcpy(guid, &d1, 4);
    guid[4] = (unsigned char)d2;
    guid[5] = (unsigned char)(d2 >> 8);
    guid[6] = (unsigned char)d3;
    guid[7] = (unsigned char)(d3 >> 8);
    // The last eight bytes keep the order of the text. The starts jump from 21 to 24 to pass the
    // dash at 23, and the last pair ends at 36.
    static const int pairs[8] = { 19, 21, 24, 26, 28, 30, 32, 34 };
    for (int i = 0; i < 8; i++)
        guid[8 + i] = (unsigned char)hex_value(text + pairs[i], 2);
    return 1;
}

/* Appends the GUID to arg_defPtr; its offset, 0 after C1111. */
static int store_guid(QVPP *edt, const unsigned char guid[16])
{
    return cls_pool_append(edt, guid, 16, NULL, 0, LOC_UUID_POOL);
}

// Consumes one group per round, so several __declspec groups in a row are all read and a later
// valid uuid replaces an earlier *guidPos. It returns 1 at the first token that starts no group,
// with *pos in front of it, and 0 only when a parenthesis after the uuid string is missing.
int parse_uuid(QVPP *edt, unsigned char *tokens, int *pos, int end, int *guidPos)
{
    unsigned char c;
    for (;;) {
        int line = edt->lineNo;
        int p = cls_next(edt, tokens, *pos, end, &c);
        if (c != QV_HEAD_BYTE_VARIABLE || cls_token_id(edt, tokens, p, end) != QV_KEYWORD_declspec) {
            // cls_next has already counted the lines up to this token. The token is left to the
            // caller, who will count them again, so the count goes back.
            edt->lineNo = line;
            return 1;
        }
        int open = cls_next(edt, tokens, p + 5, end, &c);
        if (c != '(') {
            edt->lineNo = line;
            return 1;
        }
        int w = cls_next(edt, tokens, open + 1, end, &c);
        int word = c == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, tokens, w, end) : QV_KEYW_noName;
        int q = w + 5;
        unsigned char c2;
        // Without a word, inner becomes end, and the test below then stops before it reads c2,
        // which was never set.
        int inner = word != QV_KEYW_noName ? cls_next(edt, tokens, q, end, &c2) : end;
        if (word == special_name(edt, &edt->CC_KEYW_uuid, "uuid") && inner < end && c2 == '(') {
            int s = cls_next(edt, tokens, inner + 1, end, &c);
            if (c != QV_HEAD_BYTE_STRING) {
                QV_compile_err(2778, edt, 0, 0, 0, 0, QV_LINE_ERR);
                *pos = cls_skip_group(edt, tokens, open, end);
                continue;
            }
            int off = precode_i32(tokens + s + 1);
            const char *text = "";
            int len = 0;
            // The string token holds an offset into the string pool, where a head with the length
            // precedes the characters. An offset outside the pool leaves len at 0, which
            // guid_from_text rejects.
            if (off >= 0 && (long long)off + PRESTR_HEAD <= edt->preStr_pos) {
                len = precode_i32(edt->preStr_ptr + off);
                text = (const char *)edt->preStr_ptr + off + PRESTR_HEAD;
            }
            unsigned char guid[16];
            // The form is checked here but reported only after both parentheses are found. A badly
            // formed text therefore costs one C2778, and its group is still consumed.
            int formOk = guid_from_text(text, len, guid);
            int close1 = cls_next(edt, tokens, s + 5, end, &c);
            if (c != ')') {
                // Values up to 31 may be token kinds and not characters, so they are passed as 0.
                QV_compile_err(2059, edt, 0, 0, c > 31 ? c : 0, LOC_UUID_PAREN, QV_LINE_ERR);
                *pos = cls_skip_group(edt, tokens, open, end);
                return 0;
            }
            int close2 = cls_next(edt, tokens, close1 + 1, end, &c);
            if (c != ')') {
                QV_compile_err(2778, edt, 0, 0, 0, 0, QV_LINE_ERR);
                *pos = cls_skip_group(edt, tokens, open, end);
                return 0;
            }
            if (!formOk) {
                QV_compile_err(2778, edt, 0, 0, 0, 0, QV_LINE_ERR);
            } else {
                int at = store_guid(edt, guid);
                // A failed store returns 0 and must not overwrite a GUID offset found earlier.
                if (at)
                    *guidPos = at;
            }
            *pos = close2 + 1;
            continue;
        }
        *pos = cls_skip_group(edt, tokens, open, end);
    }
}

/* ------------------------------------------------------------------------
 * Trailing words
 */
int parse_trailing_specifiers(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar,
                              int classHead)
{
    // Collects the words in any order as TRAIL_* bits: "const final" gives TRAIL_CONST |
    // TRAIL_FINAL. With classHead set, only final and sealed count, and a word such as const ends
    // the walk.
    int bits = 0;
    unsigned char c = 0;
    for (;;) {
        int line = edt->lineNo;
        int p = cls_next(edt, tokens, *pos, end, &c);
        if (c != QV_HEAD_BYTE_VARIABLE) {
            edt->lineNo = line;
            break;
        }
        int id = cls_token_id(edt, tokens, p, end);
        int bit = 0;
        if (id == special_name(edt, &edt->CC_KEYW_final, "final"))
            bit = TRAIL_FINAL;
        else if (id == special_name(edt, &edt->CC_KEYW_sealed, "sealed"))
            bit = TRAIL_SEALED;
        else if (!classHead) {
            if (id == QV_KEYWORD_const)
                bit = TRAIL_CONST;
            else if (id == QV_KEYWORD_volatile)
                bit = TRAIL_VOLATILE;
            else if (id == QV_KEYWORD_mutable)
                bit = TRAIL_MUTABLE;
            else if (id == QV_KEYWORD_throw)
                bit = TRAIL_THROW;
            else if (id == special_name(edt, &edt->CC_KEYW_override, "override"))
                bit = TRAIL_OVERRIDE;
        }
        // An unknown word or a repeated one ends the list and stays at *pos: of "const const" the
        // second is left for the caller.
        if (!bit || (bits & bit)) {
            edt->lineNo = line;
            break;
        }
        bits |= bit;
        *pos = p + 5;
        if (bit == TRAIL_THROW) {
            // The parenthesised list after throw is optional. The peek leaves the line count alone
            // when there is none; when there is one, cls_next repeats the step so that its lines
            // are counted.
            int q = cls_peek(edt, tokens, *pos, end, &c);
            if (c == '(')
                *pos = cls_skip_group(edt, tokens, cls_next(edt, tokens, q, end, &c), end);
        }
    }
    // The caller gets the next character or kind byte, 0 at the end of the range, while *pos stays
    // just behind the last accepted word.
    cls_peek(edt, tokens, *pos, end, &c);
    if (nextChar)
        *nextChar = c;
    return bits;
}

/* ------------------------------------------------------------------------
 * align(n)
 */
static int integer_literal(unsigned char *t, int p, int end, long long *v)
{
    // The whole token must lie inside the range before its value bytes are read.
    int size = precode_token_size(t + p);
    if (p + size > end)
        return 0;
    switch (t[p]) {
    case QV_HEAD_BYTE_CHAR: *v = t[p + 1]; return 1;
    case QV_HEAD_BYTE_USHORT: *v = t[p + 1] | (t[p + 2] << 8); return 1;
    case QV_HEAD_BYTE_INT: *v = precode_i32(t + p + 1); return 1;
    // The cast keeps a value with the top bit set positive: 0x80000000 becomes 2147483648.
    case QV_HEAD_BYTE_UINT: *v = (unsigned int)precode_i32(t + p + 1); return 1;
    case QV_HEAD_BYTE_INT64:
    case QV_HEAD_BYTE_UINT64: memcpy(v, t + p + 1, 8); return 1;
    default: return 0;
    }
}

// With mode -1 the word align is required, and the result is the id of the identifier behind the
// group, with *pos at that identifier. In other modes the text may start at the parenthesis, and
// the result is 1 with *pos behind the group. Each return of 0 leaves *pos unmoved and puts lineNo
// back.
int parse_align_value(QVPP *edt, unsigned char *tokens, int *pos, int end, int mode, int doubleParen)
{
    int line = edt->lineNo;
    unsigned char c;
    int alignName = special_name(edt, &edt->CC_KEYW_align, "align");
    int p = cls_next(edt, tokens, *pos, end, &c);
    if (c == QV_HEAD_BYTE_VARIABLE && cls_token_id(edt, tokens, p, end) == alignName)
        p = cls_next(edt, tokens, p + 5, end, &c);
    else if (mode == -1) {
        edt->lineNo = line;
        return 0;
    }
    if (c != '(') {
        edt->lineNo = line;
        return 0;
    }
    int v = cls_next(edt, tokens, p + 1, end, &c);
    long long value = 0;
    if (v >= end || !integer_literal(tokens, v, end, &value)) {
        edt->lineNo = line;
        return 0;
    }
    int q = cls_next(edt, tokens, v + precode_token_size(tokens + v), end, &c);
    if (c != ')') {
        edt->lineNo = line;
        return 0;
    }
    q++;
    // The second parenthesis is the one that closes the group around align(n).
    if (doubleParen) {
        q = cls_next(edt, tokens, q, end, &c);
        if (c != ')') {
            edt->lineNo = line;
            return 0;
        }
        q++;
    }
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16. Zero
    // and negative values are excluded first.
    int power = value > 0 && (value & (value - 1)) == 0;
    // Up to 128 is accepted in every mode, up to 32768 only when mode is 0 or less. So 256 is
    // stored for mode 0 but gives C4085 for mode 1. A rejected value leaves alignVal as it was,
    // and parsing still goes on.
    if (power && value <= 128)
        edt->alignVal = (int)value;
    else if (power && value <= 32768 && mode <= 0)
        edt->alignVal = (int)value;
    else
        QV_compile_err(mode > 0 ? 4085 : 4084, edt, 0, 0, 0, 0, QV_LINE_ERR);
    if (mode != -1) {
        *pos = q;
        return 1;
    }
    int n = cls_peek(edt, tokens, q, end, &c);
    if (c == QV_HEAD_BYTE_VARIABLE) {
        *pos = n;
        // Repeats the step of the peek, this time keeping the line count, because *pos now stands
        // at the identifier.
        cls_next(edt, tokens, q, end, &c);
        return cls_token_id(edt, tokens, n, end);
    }
    edt->lineNo = line;
    return 0;
}

/* ------------------------------------------------------------------------
 * typename outside templates
 */
int check_typename_context(QVPP *edt)
{
    // Returns 0 where typename is allowed and 1 after C2899. A nonzero templateCnt settles it at
    // once; otherwise the current function or a class around it must come from a template.
    if (edt->templateCnt != 0)
        return 0;
    // The function whose body is being compiled takes precedence over the one whose arguments are.
    int f = edt->compiling_funcParapos ? edt->compiling_funcParapos : edt->compiling_argParapos;
    if (cls_record_ok(edt, f)) {
        if (IS_PARA_STATE(edt, f, QV_VSTATE_func_from_temp))
            return 0;
        int cls = QV_VAR_FIELD(edt, f, VAR_STRUCTParentpos, int);
        // Walks outward through the enclosing classes, since a plain class nested in a template
        // instance also qualifies. The guard ends the walk after 64 levels even if the parent
        // links form a loop.
        for (int guard = 0; guard < 64 && cls_record_ok(edt, cls); guard++) {
            if (IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp))
                return 0;
            cls = QV_VAR_FIELD(edt, cls, VAR_STRUCTParentpos, int);
        }
    }
    QV_compile_err(2899, edt, 0, 0, 0, 0, QV_LINE_ERR);
    return 1;
}
