/* pack_markers.cpp - the marker names that the template rewriter writes
 * into instance texts where a parameter pack is expanded, read as
 * operands, and the element count of a `sizeof...`.
 *
 * `0beg`, `0end` and `0nar` stand before an element of an expansion (the
 * first one, the last one, an element of a function template's expansion
 * without `...`); the element is compiled as the operand that follows and
 * carries the marker's state bit. `0npk` is an empty expansion: it passes
 * the word behind it and is a void value marked QV_VSTATE_npack, which a
 * call or a constructor takes for no argument. The names begin with a
 * digit, so no source text can declare them.
 */
#include <string.h>
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"

int pack_marker_state(QVPP *edt, int id)
{
    if (id == QV_KEYW_noName || id == 0)
        return 0;
    if (id == edt->CC_KEYW_pack)
        return (int)QV_VSTATE_pack;
    if (id == edt->CC_KEYW_endpack)
        return (int)QV_VSTATE_endpack;
    if (id == edt->CC_KEYW_noarg)
        return (int)QV_VSTATE_noarg;
    if (id == edt->CC_KEYW_npack)
        return (int)QV_VSTATE_npack;
    return 0;
}

int compile_pack_marker_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                int end, int *frame, QV_VAR_ATTR *attr, int state)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos + 5, end, &c);
    if ((unsigned int)state == QV_VSTATE_npack) {
        if (c == QV_HEAD_BYTE_VARIABLE && token_name_id(edt, tokens, p, end) != QV_KEYW_noName)
            p += 5;
        memset(attr, 0, sizeof *attr);
        attr->varType = attr->varBaseType = QV_VAR_void;
        attr->varState = QV_VSTATE_npack;
        attr->exp_type = QV_EXPIS_val;
        *pos = p;
        return QV_EXPIS_val;
    }
    /* Markers in a row (`0beg 0end int`: the only element) add up. */
    int kind = compile_operand(edt, code, tokens, &p, end, frame, attr);
    attr->varState |= (unsigned int)state;
    *pos = p;
    return kind;
}

int count_pack_elements(QVPP *edt, const unsigned char *tokens, int p, int end, int *count)
{
    unsigned char c;
    p = peek_token(tokens, p, end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE)
        return 0;
    int state = pack_marker_state(edt, token_name_id(edt, tokens, p, end));
    if (state == 0)
        return 0;
    if ((unsigned int)state == QV_VSTATE_npack) {
        *count = 0;
        return 1;
    }
    /* Elements are separated by the commas outside brackets. */
    int n = 1, depth = 0;
    while (p < end) {
        p = peek_token(tokens, p, end, &c);
        if (c == 0)
            break;
        if (c == '(' || c == '[' || c == '{' || c == '<') {
            depth++;
        } else if (c == ')' || c == ']' || c == '}' || c == '>') {
            if (depth == 0)
                break;
            depth--;
        } else if (c == ',' && depth == 0) {
            n++;
        }
        p += op_token_size(tokens, p, end);
    }
    *count = n;
    return 1;
}
