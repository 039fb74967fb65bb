/* pending_forms.cpp - the operand forms and object-lifetime operations that
 * are not compiled yet.
 *
 * An operation that would have to emit code for its construct reports C2999
 * naming the construct and skips the construct's text up to the end of the
 * operand (a `;`, `,` or closing bracket at bracket depth 0), so that the
 * compile goes on without a cascade and without ever producing code for it:
 * the error count keeps the program from being linked. An operation that only
 * answers a question gives the answer that holds while the construct cannot
 * occur (no operator function, no conversion function).
 */
#include <string.h>
#include "compiler/expr/emit.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

void report_unsupported(QVPP *edt, const char *construct, int location)
{
    QV_compile_err(QV_MSG_NOT_SUPPORTED, edt, (intptr_t)construct, location, 0, 0, QV_LINE_ERR);
}

// Moves *pos to the end of the operand that starts there.
static void skip_operand_text(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    int depth = 0;
    int p = *pos;
    while (p < end) {
        unsigned char c = 0;
        int q = sget_nextchar_fast(edt, tokens, p, end, &c);
        if (q >= end || c < QV_HEAD_BYTE_VARIABLE) {
            p = end;
            break;
        }
        if (depth == 0 && (c == ';' || c == ',' || c == ')' || c == ']' || c == '}')) {
            p = q;
            break;
        }
        if (c == '(' || c == '[' || c == '{')
            depth++;
        else if ((c == ')' || c == ']' || c == '}') && depth > 0)
            depth--;
        int size = c < QV_HEAD_BYTE_END ? precode_token_size(tokens + q) : 1;
        p = q + (size > 0 ? size : 1);
    }
    *pos = p < end ? p : end;
}

// The result of an operand that was refused: the int constant 0, pushed
// when there is a code buffer (so that the enclosing expression has its
// value and reports nothing more).
static int refused_operand(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, const char *construct,
                           int location, unsigned char *tokens, int *pos, int end)
{
    report_unsupported(edt, construct, location);
    if (tokens && pos)
        skip_operand_text(edt, tokens, pos, end);
    if (attr) {
        memset(attr, 0, sizeof *attr);
        attr->varType = attr->varBaseType = QV_VAR_int;
        attr->varBaseSize = 4;
        attr->exp_type = QV_EXPIS_const;
        if (code) {
            int kind = QV_EXPIS_const;
            emit_zero_constant(edt, code, attr, &kind);
            return kind;
        }
    }
    return QV_EXPIS_noval;
}

/* ------------------------------------------------------------------------
 * Lambdas, braced-list operands, module loads
 */
