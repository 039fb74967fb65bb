/* operator_names.cpp - the operator-function-id after `operator`: the token
 * read, longest match first, becomes the internal name of the operator
 * function ("operator+", "operator +" for unary plus, ...), whose hash
 * position the compile driver keeps in KEYW_buf_operator by operator
 * number.
 *
 * Arity decides between the binary and the unary or postfix forms of `+`,
 * `-`, `*`, `&`, `++` and `--`. The parameters are counted at the top level
 * of the parenthesised list without moving the position; a member operator
 * (inside a class body) has its object as a hidden first operand.
 */
#include "compiler/expr/lookup_util.h"
#include "compiler/front.h"

typedef struct OPERATOR_TOKEN {
    const char *text;
    int number;
} OPERATOR_TOKEN;

/* Longest first, so that a prefix never hides a longer operator. */
static const OPERATOR_TOKEN operator_tokens[] = {
    { "<<=", QV_OPERATOR_shlequ }, { ">>=", QV_OPERATOR_shrequ },
    { "->", QV_OPERATOR_attr }, { "++", QV_OPERATOR_inc }, { "+=", QV_OPERATOR_addequ },
    { "--", QV_OPERATOR_dec }, { "-=", QV_OPERATOR_subequ }, { "*=", QV_OPERATOR_mulequ },
    { "/=", QV_OPERATOR_divequ }, { "%=", QV_OPERATOR_modequ }, { "^=", QV_OPERATOR_xorequ },
    { "&&", QV_OPERATOR_two_and }, { "&=", QV_OPERATOR_andequ }, { "||", QV_OPERATOR_two_or },
    { "|=", QV_OPERATOR_orequ }, { "<<", QV_OPERATOR_shl }, { "<=", QV_OPERATOR_le },
    { ">>", QV_OPERATOR_shr }, { ">=", QV_OPERATOR_ge }, { "==", QV_OPERATOR_two_equ },
    { "!=", QV_OPERATOR_fei_equ },
    { "+", QV_OPERATOR_add }, { "-", QV_OPERATOR_sub }, { "*", QV_OPERATOR_mul },
    { "/", QV_OPERATOR_div }, { "%", QV_OPERATOR_mod }, { "^", QV_OPERATOR_xor },
    { "&", QV_OPERATOR_and }, { "|", QV_OPERATOR_or }, { "<", QV_OPERATOR_lt },
    { ">", QV_OPERATOR_gt }, { "=", QV_OPERATOR_equ }, { ",", QV_OPERATOR_pot },
    { "~", QV_OPERATOR_not }, { "!", QV_OPERATOR_fei },
};

/* The closing byte of a bracket pair after layout: the position behind
 * it, or -1. */
static int closing_after(QVPP *edt, unsigned char *tokens, int p, int end, int closing)
{
    unsigned char uu;
    int q = sget_nextchar_fast(edt, tokens, p, end, &uu);
    return q < end && tokens[q] == closing ? q + 1 : -1;
}

/* Reads the operator token at *pos: its operator number, 0 for none. */
static int read_operator_token(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    unsigned char uu = 0;
    int q = sget_nextchar_fast(edt, tokens, *pos, end, &uu);
    if (q >= end)
        return 0;
    if (uu == QV_HEAD_BYTE_VARIABLE && q + 5 <= end) {
        int id = lk_token_id(edt, tokens, q);
        if (id != QV_KEYWORD_new && id != QV_KEYWORD_delete)
            return 0;
        int p = q + 5;
        int savedLine = edt->lineNo;
        int r = sget_nextchar_fast(edt, tokens, p, end, &uu);
        int after = r < end && tokens[r] == '[' ? closing_after(edt, tokens, r + 1, end, ']') : -1;
        if (after >= 0) {
            *pos = after;
            return id == QV_KEYWORD_new ? QV_OPERATOR_array_new : QV_OPERATOR_array_delete;
        }
        edt->lineNo = savedLine;
        *pos = p;
        return id == QV_KEYWORD_new ? QV_OPERATOR_new : QV_OPERATOR_delete;
    }
    if (tokens[q] == '(' || tokens[q] == '[') {
        int savedLine = edt->lineNo;
        int after = closing_after(edt, tokens, q + 1, end, tokens[q] == '(' ? ')' : ']');
        if (after < 0) {
            edt->lineNo = savedLine;
            return 0;
        }
        *pos = after;
        return tokens[q] == '(' ? QV_OPERATOR_func : QV_OPERATOR_array;
    }
    for (size_t k = 0; k < sizeof operator_tokens / sizeof operator_tokens[0]; k++) {
        const char *t = operator_tokens[k].text;
        int n = (int)strlen(t);
        if (q + n <= end && memcmp(tokens + q, t, (size_t)n) == 0) {
            *pos = q + n;
            return operator_tokens[k].number;
        }
    }
    return 0;
}

/* Parameters of the list whose `(` is at p, counted at nesting level 0; a
 * list of only `void` has none. -1 when the list does not close. */
static int count_parameters(QVPP *edt, unsigned char *tokens, int p, int end)
{
    int savedLine = edt->lineNo;
    unsigned char uu;
    int q = sget_nextchar_fast(edt, tokens, p + 1, end, &uu);
    int count = -1;
    if (q < end && tokens[q] == ')') {
        count = 0;
    } else if (uu == QV_HEAD_BYTE_VARIABLE && lk_token_id(edt, tokens, q) == QV_KEYWORD_void &&
               closing_after(edt, tokens, q + 5, end, ')') >= 0) {
        count = 0;
    } else {
        int r = p + 1;
        for (count = 1; count < 1000; count++) {
            int c = skip_to_list_separator(edt, tokens, &r, end, ')');
            if (c != ',')
                break;
            r++;
        }
        if (r >= end || tokens[r] != ')')
            count = -1;
    }
    edt->lineNo = savedLine;
    return count;
}

static void skip_to_semicolon(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    int p = *pos;
    while (p < end) {
        unsigned char uu;
        int q = sget_nextchar_fast(edt, tokens, p, end, &uu);
        if (q >= end || tokens[q] == ';') {
            p = q;
            break;
        }
        p = q + precode_token_size(tokens + q);
    }
    *pos = p < end ? p : end;
}

int parse_operator_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int nonMember,
                        unsigned char *next, int mode)
{
    int p = *pos;
    int number = read_operator_token(edt, tokens, &p, end);
    if (number == 0)
        return 0;
    unsigned char uu = 0;
    if (mode != OPNAME_TOKEN_ONLY) {
        int q = sget_nextchar_fast(edt, tokens, p, end, &uu);
        if (mode == OPNAME_SKIP_TEMPLATE && q < end && tokens[q] == '<') {
            int r = q + 1;
            unsigned char stop = 0;
            QV_compile_skip_source_code(edt, tokens, &r, end, 2, &stop);
            if (stop != 0xFF)
                q = sget_nextchar_fast(edt, tokens, r, end, &uu);
        }
        if (q >= end || tokens[q] != '(') {
            report_missing_before(edt, tokens, q, end, '(', 107);
            skip_to_semicolon(edt, tokens, &q, end);
            *pos = q;
            if (next)
                sget_nextchar_fast(edt, tokens, q, end, next);
            return 0;
        }
        p = q;
        int count = count_parameters(edt, tokens, q, end);
        int member = !nonMember && (edt->DeepPos != 0 || edt->temp_parent != 0);
        int unaryCount = member ? 0 : 1;
        if (count == unaryCount) {
            if (number == QV_OPERATOR_add) number = QV_OPERATOR_positive;
            else if (number == QV_OPERATOR_sub) number = QV_OPERATOR_negtive;
            else if (number == QV_OPERATOR_mul) number = QV_OPERATOR_star;
            else if (number == QV_OPERATOR_and) number = QV_OPERATOR_addr;
        } else if (count == unaryCount + 1) {
            if (number == QV_OPERATOR_inc) number = QV_OPERATOR_after_inc;
            else if (number == QV_OPERATOR_dec) number = QV_OPERATOR_after_dec;
        }
    } else {
        sget_nextchar_fast(edt, tokens, p, end, &uu);
    }
    *pos = p;
    if (next)
        *next = mode != OPNAME_TOKEN_ONLY ? '(' : uu;
    return edt->KEYW_buf_operator[number - 1];
}

int get_operator_number(QVPP *edt, int nameId)
{
    int id = lk_last_component(edt, nameId);
    if (!lk_hash_ok(edt, id))
        return 0;
    int n = QV_hashGetMacro(edt->qv_hashptr, id);
    if (n < 1 || n > QV_OPERATOR_COUNT || edt->KEYW_buf_operator[n - 1] != id)
        return 0;
    return n;
}
