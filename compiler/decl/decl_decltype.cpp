/* decl_decltype.cpp - `decltype(expression)` as the type specifier of a
 * declaration, a parameter or a type-id.
 *
 * The operand is compiled by the expression compiler exactly as the
 * keyword operand `decltype` is (nothing is evaluated; the code goes to the
 * constant scratch buffer), over a range that ends after its `)`, so that
 * the pointer operators and qualifiers after it stay the declarator's. The
 * type it names becomes an unnamed typedef record, taken as a typedef name
 * would be: its pointer levels and reference then belong to every
 * declarator of the declaration, also after a `,`.
 */
#include <string.h>
#include "compiler/decl/decl_private.h"

static int type_pending(const STATEMENT_STATE *st)
{
    return (st->specLow & QV_SPEC_TYPE_BITS) || (st->specHigh & QV_SPEC2_TYPE_BITS) || st->namedType;
}

int decl_compile_decltype_specifier(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char *t = st->tokens;
    unsigned char c = 0;
    int open = decl_peek_token(edt, t, *st->pos, st->end, &c);
    if (type_pending(st) || c != '(')
        return decl_compile_default_entry(edt, st, 0);
    int line = edt->lineNo;
    int close = open + 1;
    QV_compile_skip_source_code(edt, t, &close, st->end, 3, NULL);
    edt->lineNo = line;

    QV_VAR_ATTR type;
    memset(&type, 0, sizeof type);
    int p = st->tokenPos;
    int kind = QV_compile_get_const_var(edt, t, &p, close, &type, 1);
    *st->pos = close > p ? close : p;
    if (kind == QV_EXPIS_noval || type.varType != QV_VAR_typedef) {
        /* Reported by the operand's compiler: the declaration goes on as
         * an int, without further reports. */
        st->specLow |= QV_SPEC_int;
        return STMT_NEXT;
    }
    int name = make_anon_name(edt, 0);
    if (!name) {
        QV_compile_err(1111, edt, DLOC_NO_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return STMT_ABORT;
    }
    int rec = decl_declare_typedef_from_attr(edt, st, name, &type);
    if (rec <= 0)
        return STMT_ABORT;
    apply_named_type_specifier(edt, st, rec);
    return STMT_NEXT;
}
