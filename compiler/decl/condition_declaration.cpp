/* condition_declaration.cpp - a declaration as the condition of if, while
 * or switch (`if (int n = f())`).
 *
 * The statement compiler found that the condition begins with a type and
 * opened a scope layer. When a declarator name follows the type's pointer
 * operators, the whole condition is compiled again from its start as one
 * declaration (statement mode STMT_MODE_PAREN, which ends at the closing
 * `)`), and the condition's value is the declared variable: its address is
 * pushed and the attribute describes it, as for any named operand.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/expr/lookup_util.h"

void compile_condition_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                   QV_BUFFER *code, int *frame, int funcRecord,
                                   struct STATEMENT_CONTEXT *context, QV_VAR_ATTR *attr,
                                   int startPos, int startLine)
{
    unsigned char uu = 0;
    QV_VAR_ATTR ops;
    memset(&ops, 0, sizeof ops);
    int p = parse_ptr_operators(edt, tokens, *pos, end, &ops, &uu, PTROPS_NO_LIST, 0);
    int q = QV_compile_sget_nextchar(edt, tokens, p, end, &uu);
    *pos = p;
    if (uu != QV_HEAD_BYTE_VARIABLE || q + 5 > end)
        return;
    int name = lk_token_id(edt, tokens, q);
    if (name >= QV_KEYW_BASE)
        return;
    int r = startPos;
    edt->lineNo = startLine;
    int size = frame ? *frame : 0;
    compile_statements(edt, tokens, &r, end, code, &size, NULL, funcRecord, 0, context, STMT_MODE_PAREN);
    if (frame)
        *frame = size;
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
