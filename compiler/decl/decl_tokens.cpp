/* decl_tokens.cpp - token walking for the declaration path and the
 * initialisers: peeks that leave lineNo alone, balanced groups, the
 * recovery skip to the end of a statement, and the item count of a braced
 * list.
 *
 * Every walk steps a token by its size from precode_token_size and never
 * reads past end: a truncated operand ends the walk at end. Nesting is
 * counted over (), [] and {} alike; a closing byte that does not match only
 * lowers the depth, so malformed text cannot make a walk run backwards.
 */
#include "compiler/decl/decl_private.h"

int decl_token_name_id(QVPP *edt, const unsigned char *tokens, int pos, int end)
{
    if (pos + 5 > end)
        return QV_KEYW_noName;
    int v = precode_i32(tokens + pos + 1);
    if (tokens[pos] == QV_HEAD_BYTE_VARIABLE) {
        if (!edt->qv_hashptr || v <= 0 || v >= edt->qv_hashptr->used)
            return v;
        int key = QV_hashGetKey(edt->qv_hashptr, v);
        return key >= QV_KEYW_BASE && key < QV_KEYW_BASE + 1000 ? key : v;
    }
    if (tokens[pos] == QV_HEAD_BYTE_parapos) {
        if (v > 0 && v + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
            return QV_GET_PARA_NAME(edt, v);
    }
    return QV_KEYW_noName;
}

int decl_token_is(const unsigned char *tokens, int pos, int end, int a, int b)
{
    if (pos >= end || tokens[pos] != a)
        return 0;
    if (b == 0)
        return 1;
    return pos + 1 < end && tokens[pos + 1] == b;
}

static int is_open(int c) { return c == '(' || c == '[' || c == '{'; }
static int is_close(int c) { return c == ')' || c == ']' || c == '}'; }

int decl_skip_balanced_group(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    int depth = 0;
    unsigned char c = 0;
    int p = pos;
    while (p < end) {
        p = decl_next_token(edt, tokens, p, end, &c);
        if (p >= end)
            break;
        if (c >= QV_HEAD_BYTE_END) {
            if (is_open(c))
                depth++;
            else if (is_close(c) && --depth <= 0)
                return p + 1;
        }
        p += decl_token_length(tokens, p, end);
    }
    return end;
}

int decl_skip_to_statement_end(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    int depth = 0;
    int body = 0;               /* a `{` after `)` at depth 0: a function body */
    unsigned char c = 0, prev = 0;
    int p = pos;
    while (p < end) {
        p = decl_next_token(edt, tokens, p, end, &c);
        if (p >= end)
            break;
        if (c >= QV_HEAD_BYTE_END) {
            if (is_open(c)) {
                if (depth == 0 && c == '{' && prev == ')')
                    body = 1;
                depth++;
            } else if (is_close(c)) {
                if (depth == 0)
                    return p;
                /* The body ends the definition: what follows is the next
                 * declaration. */
                if (--depth == 0 && body && c == '}')
                    return p + 1;
            } else if (c == ';' && depth == 0) {
                return p + 1;
            }
        }
        if (depth == 0)
            prev = c;
        p += decl_token_length(tokens, p, end);
    }
    return end;
}

int decl_count_list_items(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int depth = 0, items = 0, pending = 0;
    unsigned char c = 0;
    int p = pos;
    while (p < end) {
        p = decl_next_token(edt, tokens, p, end, &c);
        if (p >= end)
            break;
        if (c >= QV_HEAD_BYTE_END && is_open(c)) {
            if (depth == 1)
                pending = 1;
            depth++;
        } else if (c >= QV_HEAD_BYTE_END && is_close(c)) {
            if (--depth <= 0)
                break;
        } else if (depth == 1) {
            if (c == ',') {
                items += pending;
                pending = 0;
            } else {
                pending = 1;
            }
        }
        p += decl_token_length(tokens, p, end);
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return items + pending;
}

int decl_string_token_bytes(QVPP *edt, const unsigned char *tokens, int pos, int end)
{
    if (pos + 5 > end)
        return -1;
    int kind = tokens[pos];
    if (kind != QV_HEAD_BYTE_STRING && kind != QV_HEAD_BYTE_WSTRING)
        return -1;
    int off = precode_i32(tokens + pos + 1);
    if (!edt->preStr_ptr || off < 0 || off + PRESTR_HEAD > edt->preStr_pos)
        return -1;
    int len = precode_i32(edt->preStr_ptr + off);
    if (len < 0 || len > edt->preStr_pos - off - PRESTR_HEAD)
        return -1;
    return kind == QV_HEAD_BYTE_WSTRING ? len + 2 : len + 1;
}

int decl_skip_function_rest(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    unsigned char c = 0;
    int q;
    for (q = decl_next_token(edt, tokens, pos, end, &c); q < end; q = decl_next_token(edt, tokens, q, end, &c)) {
        if (c == '{')
            return decl_skip_balanced_group(edt, tokens, q, end);
        if (c == ';')
            return q + 1;
        if (c == '(' || c == '[')
            q = decl_skip_balanced_group(edt, tokens, q, end);
        else
            q += decl_token_length(tokens, q, end);
    }
    return q;
}
