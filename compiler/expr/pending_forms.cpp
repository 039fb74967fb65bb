/* pending_forms.cpp - the operand forms and object-lifetime operations that
 * are not compiled yet.
 *
 * An operation that would have to emit code for its construct reports C2999
 * naming the construct and skips the construct's text up to the end of the
 * operand (a `;`, `,` or closing bracket at bracket depth 0), so that the
 * compile goes on without a cascade and without ever producing code for it:
 * the error count keeps the program from being linked. An operation that only
 * answers a question gives the answer that holds while the construct cannot
 * occur (no operator function, no conversion function, no destructor).
 */
#include <string.h>
#include "compiler/expr/emit.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/lifetime.h"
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

int compile_new_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                           int *frame, QV_VAR_ATTR *attr, int searchKind)
{
    (void)frame; (void)searchKind;
    return refused_operand(edt, code, attr, "new", 1, tokens, pos, end);
}

int compile_delete_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                              int end, int *frame, QV_VAR_ATTR *attr, int searchKind)
{
    (void)frame; (void)searchKind;
    return refused_operand(edt, code, attr, "delete", 2, tokens, pos, end);
}

int compile_named_cast(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr, int keywordId)
{
    (void)frame;
    const char *name = keywordId == QV_KEYWORD_static_cast      ? "static_cast"
                       : keywordId == QV_KEYWORD_dynamic_cast   ? "dynamic_cast"
                       : keywordId == QV_KEYWORD_const_cast     ? "const_cast"
                                                                : "reinterpret_cast";
    return refused_operand(edt, code, attr, name, 3, tokens, pos, end);
}

int compile_typeid(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                   int *frame, QV_VAR_ATTR *attr)
{
    (void)frame;
    return refused_operand(edt, code, attr, "typeid", 4, tokens, pos, end);
}

int find_allocation_function(QVPP *edt, int classRecord, int nameId, QV_VAR_ATTR *args,
                             int count)
{
    (void)edt; (void)classRecord; (void)nameId; (void)args; (void)count;
    return 0;
}

int compile_new_dimension(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code,
                          QV_VAR_ATTR *type)
{
    (void)code; (void)type;
    refused_operand(edt, NULL, NULL, "new[]", 5, tokens, pos, end);
    return 0;
}

void emit_builtin_allocation(QVPP *edt, QV_BUFFER *code, int release)
{
    (void)code;
    report_unsupported(edt, release ? "delete" : "new", 6);
}

void emit_test_location_args(QVPP *edt, QV_BUFFER *code) { (void)edt; (void)code; }
void emit_test_location_block(QVPP *edt, QV_BUFFER *code) { (void)edt; (void)code; }

int compile_type_trait(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr, int subCode)
{
    (void)code; (void)frame; (void)subCode;
    refused_operand(edt, NULL, attr, "type trait", 7, tokens, pos, end);
    return 0;
}

/* ------------------------------------------------------------------------
 * Overload resolution: a single plain function is the only candidate a
 * program can have while overloading is refused where it is declared.
 */
static int is_plain_function(QVPP *edt, int rec)
{
    if (rec <= 0 || rec >= edt->qv_stable_cnt)
        return 0;
    int kind = QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char);
    return kind != QV_VAR_template && kind != QV_VAR_using &&
           (IS_PARA_STATE(edt, rec, QV_VSTATE_function) || kind == QV_VAR_func ||
            QV_VAR_FIELD(edt, rec, VAR_BASETYPEpos, unsigned char) == QV_VAR_func);
}

int resolve_overload(QVPP *edt, unsigned char *tokens, void *argsOrPos, int endOrCount,
                     int chainHead, int current, int mode, int *bestCost, QV_VAR_ATTR *object,
                     int *leftTaken, QV_VAR_ATTR *leftOperand, int globalChain)
{
    (void)tokens; (void)argsOrPos; (void)endOrCount; (void)object; (void)leftOperand;
    (void)globalChain;
    if (bestCost)
        *bestCost = 0;
    if (leftTaken)
        *leftTaken = 0;
    if (!is_plain_function(edt, chainHead))
        return 0;
    if (QV_get_Func_Last_pos(edt, chainHead) == 0 && current != '<')
        return chainHead;
    if (mode <= OVL_MODE_MATCH)
        report_unsupported(edt, current == '<' ? "explicit template arguments"
                                               : "overloaded function", 8);
    return 0;
}

int argument_cost(QVPP *edt, int paramRecord, QV_VAR_ATTR *arg, int *cost, int funcRecord,
                  int userConversionOff)
{
    (void)edt; (void)paramRecord; (void)arg; (void)cost; (void)funcRecord;
    (void)userConversionOff;
    return 1;
}

int match_argument_list(QVPP *edt, int funcRecord, QV_VAR_ATTR *args, int count, int *cost,
                        int *leftTaken, QV_VAR_ATTR *leftOperand)
{
    (void)edt; (void)funcRecord; (void)args; (void)count; (void)cost; (void)leftOperand;
    if (leftTaken)
        *leftTaken = 0;
    return 1;
}

int match_operator_pair(QVPP *edt, int funcRecord, QV_VAR_ATTR *right, int *cost,
                        QV_VAR_ATTR *left)
{
    (void)edt; (void)funcRecord; (void)right; (void)cost; (void)left;
    return 1;
}

int select_overload_for_function_type(QVPP *edt, int *chain, unsigned char *tokens, int *pos,
                                      int end)
{
    (void)tokens; (void)pos; (void)end;
    return chain && is_plain_function(edt, *chain) && QV_get_Func_Last_pos(edt, *chain) == 0;
}

int find_function_in_class_and_bases(QVPP *edt, int classRecord, QV_VAR_ATTR *args, int count,
                                     int nameId, int mode, int *bestCost, QV_VAR_ATTR *object)
{
    (void)edt; (void)classRecord; (void)args; (void)count; (void)nameId; (void)mode;
    (void)object;
    if (bestCost)
        *bestCost = QV_COST_NO_CANDIDATE;
    return 0;
}

/* ------------------------------------------------------------------------
 * Lambdas, braced-list operands, module loads
 */
int compile_lambda(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                   int *frame, QV_VAR_ATTR *attr, int asmLambda, int conventionKeyword)
{
    (void)frame; (void)asmLambda; (void)conventionKeyword;
    return refused_operand(edt, code, attr, "lambda", 9, tokens, pos, end);
}

int emit_lambda_closure(QVPP *edt, QV_BUFFER *code, int *frame, int mark, int funcRecord,
                        int target, int baseOffset)
{
    (void)edt; (void)code; (void)frame; (void)mark; (void)funcRecord; (void)target;
    (void)baseOffset;
    return 0;
}

int assign_lambda_closure(QVPP *edt, QV_BUFFER *code, int *frame, int varPos,
                          QV_VAR_ATTR *target, QV_VAR_ATTR *value)
{
    (void)edt; (void)code; (void)frame; (void)varPos; (void)target; (void)value;
    return 0;
}

int get_lambda_closure_size(QVPP *edt, int funcRecord) { (void)edt; (void)funcRecord; return 0; }
int get_lambda_object_closure_size(QVPP *edt, QV_VAR_ATTR *attr) { (void)edt; (void)attr; return 0; }

int compile_braced_list_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                int end, int *frame, QV_VAR_ATTR *attr)
{
    (void)code; (void)frame;
    // The list is skipped whole: from its `{` to the matching `}`.
    report_unsupported(edt, "braced list", 10);
    unsigned char c = 0;
    int p = sget_nextchar_fast(edt, tokens, *pos, end, &c);
    if (p < end && c == '{') {
        p++;
        QV_compile_skip_source_code(edt, tokens, &p, end, 2, NULL);
        *pos = p;
    }
    if (attr) {
        memset(attr, 0, sizeof *attr);
        attr->varType = attr->varBaseType = QV_VAR_int;
        attr->varBaseSize = 4;
    }
    return 0;
}

void compile_module_load(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code)
{
    (void)code;
    refused_operand(edt, NULL, NULL, "module load", 11, tokens, pos, end);
}

/* ------------------------------------------------------------------------
 * User-defined conversions and operator functions
 */
/* ------------------------------------------------------------------------
 * Object lifetime: no class has a constructor or destructor while their
 * declarations are refused, so nothing is constructed and the lists stay
 * empty.
 */
int construct_object(QVPP *edt, unsigned char *tokens, int *pos, int end, unsigned char *next,
                     QV_BUFFER *code, int varPos, int record, int *frame, int addressWord,
                     int extraArgBytes)
{
    (void)edt; (void)tokens; (void)pos; (void)end; (void)next; (void)code; (void)varPos;
    (void)record; (void)frame; (void)addressWord; (void)extraArgBytes;
    return 0;
}

void initialize_object_from_expression(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                       QV_BUFFER *code, int *frame, unsigned char *next,
                                       int varPos, int record, QV_VAR_ATTR *target)
{
    (void)code; (void)frame; (void)varPos; (void)record; (void)target;
    if (next)
        *next = 0;
    refused_operand(edt, NULL, NULL, "object initialisation", 14, tokens, pos, end);
}

int allocate_object_storage(QVPP *edt, int *frame, QV_VAR_ATTR *type, QV_BUFFER *code,
                            int isStatic)
{
    (void)frame; (void)type; (void)code; (void)isStatic;
    report_unsupported(edt, "class temporary", 15);
    return 0;
}

void emit_array_loop_head(QVPP *edt, int *frame, QV_BUFFER *code, int *pointerSlot,
                          int *counterSlot, int *loopStart, int count)
{
    (void)frame; (void)code; (void)count;
    *pointerSlot = *counterSlot = *loopStart = 0;
    report_unsupported(edt, "array construction", 16);
}

void emit_array_loop_tail(QVPP *edt, QV_BUFFER *code, int pointerSlot, int counterSlot, int step,
                          int loopStart)
{
    (void)edt; (void)code; (void)pointerSlot; (void)counterSlot; (void)step; (void)loopStart;
}

int add_destructor_call(QVPP *edt, int classTypedef, QV_BUFFER *list, int varPos, int record,
                        int state, int append)
{
    (void)edt; (void)classTypedef; (void)list; (void)varPos; (void)record; (void)state;
    (void)append;
    return 0;
}

void emit_destructor_list(QVPP *edt, int *frame, QV_BUFFER *code, QV_BUFFER *list,
                          int throughRegister)
{
    (void)frame; (void)code; (void)throughRegister;
    if (list && list->cnt > 0)
        report_unsupported(edt, "destructor", 17);
}

void emit_destructor_call(QVPP *edt, QV_BUFFER *code, int destructor)
{
    (void)code; (void)destructor;
    report_unsupported(edt, "destructor", 18);
}

void emit_temporary_destructors(QVPP *edt, int *frame, QV_BUFFER *code, int mark)
{
    (void)frame; (void)code;
    if (edt->localDestructormem.cnt > mark)
        report_unsupported(edt, "destructor", 19);
}
