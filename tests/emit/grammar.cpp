// grammar.cpp - a small operand grammar standing in for the binary, comma
// and assignment levels and for the operand compiler, so that the logical,
// conditional and unary levels can be compiled from text and run on their
// own. This program links with --allow-multiple-definition: these
// definitions come first and win over the library's.
//
// The text is raw pre-code characters:
//   a..h   int arguments (argument offsets 0, 4, ...), values
//   A..Z   int globals at static positions 0, 4, ...; lvalues; X++ defers
//          the increment like the operand compiler does
//   0..9   int constants
//   !x -x ~x  unary operators      x<y  a compare (the bitwise-OR level)
//   (e)    parenthesised comma expression, lists kept
//   x=y    assignment              x,y  comma operator
#include <string.h>
#include <string>
#include "compiler/expr/emit_internal.h"

static void int_value(QV_VAR_ATTR *a)
{
    memset(a, 0, sizeof *a);
    a->varType = QV_VAR_int;
    a->varBaseType = QV_VAR_int;
    a->varBaseSize = 4;
}

int compile_operand(QVPP *edt, QV_BUFFER *code, unsigned char *t, int *pos, int end, int *frame,
                    QV_VAR_ATTR *a)
{
    int c = peek_token(edt, t, pos, end);
    int mark = code->cnt;
    int_value(a);
    if (c == '!' || c == '-' || c == '~') {
        (*pos)++;
        int kind = 0;
        compile_unary_operator(edt, code, t, pos, end, frame, a, mark, &kind, c);
        return kind;
    }
    if (c >= 'a' && c <= 'h') {
        (*pos)++;
        emit_op_int(edt, code, QV_CODE_argpush, (c - 'a') * 4);
        emit_op(edt, code, QV_CODE_iload);
        a->exp_type = QV_EXPIS_val;
        return QV_EXPIS_val;
    }
    if (c >= 'A' && c <= 'Z') {
        (*pos)++;
        int at = (c - 'A') * 4;
        emit_op_int(edt, code, QV_CODE_globalpush, at);
        a->exp_type = QV_EXPIS_addr;
        if (token_pair_at(t, *pos, end, '+', '+')) {
            *pos += 2;
            unsigned char entry[9] = { QV_CODE_globalpush, 0, 0, 0, 0, QV_CODE_globalpush,
                                       QV_CODE_inc, QV_VAR_int, QV_CODE_inc };
            QV_vm_set_int(entry + 1, at);
            append_deferred_code(edt, &edt->after_plusMem, entry, 9, 1);
            edt->incdec_code_head = mark;
            edt->incdec_code_tail = code->cnt;
        }
        return QV_EXPIS_addr;
    }
    if (c >= '0' && c <= '9') {
        (*pos)++;
        a->vInt = c - '0';
        a->exp_type = QV_EXPIS_const;
        emit_op_int(edt, code, QV_CODE_ipush, a->vInt);
        return QV_EXPIS_const;
    }
    if (c == '(') {
        (*pos)++;
        unsigned char next = 0;
        int kind = compile_comma_expression(edt, code, t, pos, end, frame, a, &next, 1);
        if (peek_token(edt, t, pos, end) == ')')
            (*pos)++;
        return kind;
    }
    return QV_EXPIS_noval;
}

int compile_bitor_expression(QVPP *edt, QV_BUFFER *code, unsigned char *t, int *pos, int end,
                             int *frame, QV_VAR_ATTR *a)
{
    int kind = compile_operand(edt, code, t, pos, end, frame, a);
    if (peek_token(edt, t, pos, end) != '<')
        return kind;
    (*pos)++;
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, a, code);
    QV_VAR_ATTR r;
    int rk = compile_operand(edt, code, t, pos, end, frame, &r);
    if (rk == QV_EXPIS_addr)
        load_lvalue(edt, &r, code);
    emit_op(edt, code, QV_CODE_icmplt);
    int_value(a);
    a->varType = a->varBaseType = QV_VAR_uchar;
    a->varStructpos = QV_VTYPE_bool;
    a->varBaseSize = 1;
    return QV_EXPIS_val;
}

int compile_assign_expression(QVPP *edt, QV_BUFFER *code, unsigned char *t, int *pos, int end,
                              int *frame, QV_VAR_ATTR *a, unsigned char *next, int keepLists)
{
    int falseMark = edt->zeroCnt, trueMark = edt->oneCnt;
    int start = code->cnt;
    int kind = compile_conditional_expression(edt, code, t, pos, end, frame, a);
    int c = peek_token(edt, t, pos, end);
    if (c == '=') {
        (*pos)++;
        std::string target(code->buf + start, (size_t)(code->cnt - start));
        code->cnt = start;
        QV_VAR_ATTR r;
        int rk = compile_assign_expression(edt, code, t, pos, end, frame, &r, next, 0);
        if (rk == QV_EXPIS_addr)
            load_lvalue(edt, &r, code);
        emit_code_bytes(edt, code, target.data(), (int)target.size());
        emit_typed_store(edt, code, a, QV_OP_EQU);
        return QV_EXPIS_addr;
    }
    if (!keepLists && (edt->zeroCnt != falseMark || edt->oneCnt != trueMark)) {
        materialize_condition(edt, code, falseMark, trueMark, frame, a);
        kind = QV_EXPIS_val;
    }
    *next = (unsigned char)c;
    return kind;
}

int compile_comma_expression(QVPP *edt, QV_BUFFER *code, unsigned char *t, int *pos, int end,
                             int *frame, QV_VAR_ATTR *a, unsigned char *next, int keepLists)
{
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    int start = code->cnt;
    int kind = compile_assign_expression(edt, code, t, pos, end, frame, a, next, keepLists);
    while (peek_token(edt, t, pos, end) == ',') {
        (*pos)++;
        discard_expression_value(edt, code, a, kind);
        flush_deferred_code(edt, code, &mark, 1);
        append_deferred_code(edt, &edt->alloca_Mem, code->buf + start, code->cnt - start, 0);
        code->cnt = start;
        take_defer_mark(edt, code, &mark);
        kind = compile_assign_expression(edt, code, t, pos, end, frame, a, next, 0);
        if (kind == QV_EXPIS_const)
            kind = QV_EXPIS_val;
    }
    return kind;
}

int is_constant_true(const QV_VAR_ATTR *attr)
{
    return attr->vInt != 0;
}

int emit_conversion(QVPP *edt, QV_VAR_ATTR *V, QV_VAR_ATTR *T, QV_BUFFER *code, int *frame,
                    int valueKind, int keepState, int contextCode)
{
    (void)edt; (void)V; (void)T; (void)code; (void)frame; (void)keepState; (void)contextCode;
    return valueKind;
}

// The grammar's values are int or bool: the common type of two different
// kinds is int.
int conditional_result_type(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L,
                            QV_VAR_ATTR *R, int leftKind, int rightKind, int *adjust)
{
    (void)edt; (void)code; (void)leftEnd; (void)leftKind; (void)rightKind; (void)adjust;
    if (L->varType != R->varType)
        int_value(L);
    return 0;
}
