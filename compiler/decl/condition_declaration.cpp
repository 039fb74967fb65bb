/* condition_declaration.cpp - a declaration as the condition of if, while
 * or switch (`if (int n = f())`).
 *
 * The statement compiler found that the condition begins with a type and
 * opened a scope layer. When a declarator name follows the type's pointer
 * operators, the whole condition is compiled again from its start as one
 * declaration (statement mode STMT_MODE_PAREN, which ends at the closing
 * `)`; the condition of a for ends at its `;`, where the declaration is
 * cut off), and the condition's value is the declared variable: its
 * address is pushed and the attribute describes it, as for any named
 * operand. The position is left on the closing `)` or `;`, which the
 * caller reads.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/expr/lookup_util.h"

/* The `)` or `;` that closes a condition starting at start, -1 when none. */
static int closing_paren(const unsigned char *tokens, int start, int end)
{
    int depth = 0;
    for (int p = start; p < end;) {
        int c = tokens[p];
        if (c == '(' || c == '[' || c == '{')
            depth++;
        else if (c == ']' || c == '}')
            depth--;
        else if ((c == ')' && depth-- == 0) || (c == ';' && depth == 0))
            return p;
        int size = precode_token_size(tokens + p);
        p += size > 0 ? size : 1;
    }
    return -1;
}

void compile_condition_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                   QV_BUFFER *code, int *frame, int funcRecord,
                                   struct STATEMENT_CONTEXT *context, QV_VAR_ATTR *attr,
                                   int startPos, int startLine)
{
    unsigned char uu = 0;
    QV_VAR_ATTR ops;
    memset(&ops, 0, sizeof ops);
    int p = *pos;
    if (p == startPos) {
        /* Called at the start of the condition: pass the type first, as the
         * expression compiler did when it found a type there. */
        int savedWarn = edt->nowr_warn, savedErr = edt->lineErr;
        edt->nowr_warn = 2;
        QV_VAR_ATTR type;
        memset(&type, 0, sizeof type);
        QV_compile_get_const_var(edt, tokens, &p, end, &type, 1);
        edt->nowr_warn = savedWarn;
        edt->lineErr = savedErr;
    }
    p = parse_ptr_operators(edt, tokens, p, end, &ops, &uu, PTROPS_NO_LIST, 0);
    int q = sget_nextchar_fast(edt, tokens, p, end, &uu);
    *pos = p;
    if (uu != QV_HEAD_BYTE_VARIABLE || q + 5 > end)
        return;
    int name = lk_token_id(edt, tokens, q);
    if (name >= QV_KEYW_BASE)
        return;
    int r = startPos;
    edt->lineNo = startLine;
    int size = frame ? *frame : 0;
    int close = closing_paren(tokens, startPos, end);
    int stop = close >= 0 && tokens[close] == ';' ? close : end;
    compile_statements(edt, tokens, &r, stop, code, &size, NULL, funcRecord, 0, context, STMT_MODE_PAREN);
    if (frame)
        *frame = size;
    /* The statement compiler consumed the closing `)`; the caller reads it. */
    if (close >= 0 && r > close)
        r = close;
    *pos = r;
    int varpos = name;
    int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_LOCAL);
    if (varpos == QV_KEYW_hasName_noDef || !lk_record_ok(edt, rec))
        return;
    emit_var_address(edt, code, varpos);
    if (attr) {
        QV_compile_parapos_to_pattr(edt, rec, attr);
        attr->varpos = varpos;
        attr->exp_type = QV_EXPIS_addr;
    }
}
