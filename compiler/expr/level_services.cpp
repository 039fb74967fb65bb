/* level_services.cpp - services of the operator levels that other parts of
 * the expression compiler call: the operand checks of a binary operator,
 * the conversion of a class object to bool or int, and ++/-- of a bit
 * field.
 *
 * A bit field has no address of its own, so its increment cannot be the
 * one-instruction inc/dec of other operands: the whole read-modify-write
 * (load, add 1, convert back, store, drop the stored value) goes into the
 * deferred buffer, and the operand itself stays an address so that the
 * caller reads the field in place.
 */
#include <stdlib.h>
#include "compiler/expr/levels.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/pending.h"

/* Location numbers of the diagnostics. */
#define LOC_VOID_OPERAND        599
#define LOC_FLOAT_OPERAND       1
#define LOC_BITFIELD_COPY       22268

void check_binary_operands(QVPP *edt, QV_VAR_ATTR *left, QV_VAR_ATTR *right, int op)
{
    QV_VAR_ATTR *side[2] = { left, right };
    for (int i = 0; i < 2; i++) {
        if (side[i] != NULL && side[i]->varType == QV_VAR_typedef)
            QV_compile_err(2513, edt, side[i]->varParapos, op, 0, 0, QV_LINE_ERR);
    }
    if (op != QV_OP_ASK) {
        for (int i = 0; i < 2; i++) {
            QV_VAR_ATTR *a = side[i];
            if (a != NULL && a->varType == QV_VAR_void && a->varStars == 0 && !lv_is_function(a)) {
                QV_compile_err(2440, edt, (intptr_t)a, (intptr_t)side[1 - i], op, LOC_VOID_OPERAND,
                               QV_LINE_ERR);
                break;
            }
        }
    }
    if (op >= QV_OP_MOD && op <= QV_OP_SHR) {
        if (left != NULL && left->varStars == 0 &&
            (left->varType == QV_VAR_double || left->varType == QV_VAR_float))
            QV_compile_err(2296, edt, (intptr_t)left, op, 0, LOC_FLOAT_OPERAND, QV_LINE_ERR);
        if (right != NULL && right->varStars == 0 &&
            (right->varType == QV_VAR_double || right->varType == QV_VAR_float))
            QV_compile_err(2297, edt, (intptr_t)right, op, 0, LOC_FLOAT_OPERAND, QV_LINE_ERR);
    }
}

int convert_object_to_bool_or_int(QVPP *edt, int *frame, QV_BUFFER *code, int mark,
                                  QV_VAR_ATTR *attr, int *kind, int toBool)
{
    QV_VAR_ATTR target;
    memset(&target, 0, sizeof target);
    if (toBool) {
        target.varType = target.varBaseType = QV_VAR_uchar;
        target.varStructpos = QV_VTYPE_bool;
        target.varBaseSize = 1;
    } else {
        target.varType = target.varBaseType = QV_VAR_int;
        target.varBaseSize = 4;
    }
    target.exState = QV_exSTA_logic;
    return resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                       mark, code->cnt, attr, kind, &target, QV_EXPIS_val, 0, NULL,
                                       -1);
}

void compile_bitfield_incdec(QVPP *edt, QV_BUFFER *code, int mark, int *frame, QV_VAR_ATTR *attr,
                             int kind, int form, int direction, QV_BUFFER *deferred, int toFront)
{
    (void)form;
    if (mark < 0 || mark > code->cnt)
        return;
    /* 1. The operand's address code. */
    int n = code->cnt - mark;
    unsigned char local[64];
    unsigned char *addr = local;
    if (n > (int)sizeof local) {
        addr = (unsigned char *)malloc((size_t)n);
        if (addr == NULL) {
            QV_compile_err(1111, edt, LOC_BITFIELD_COPY, 0, 0, 0, QV_LINE_ERR);
            return;
        }
    }
    memcpy(addr, code->buf + mark, (size_t)n);

    /* 2. Read, add or subtract 1, convert back, store, drop the stored
     * value. */
    QV_VAR_ATTR field = *attr;
    QV_VAR_ATTR value = *attr;
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, &value, code);
    int leftEnd = code->cnt;
    QV_VAR_ATTR one;
    memset(&one, 0, sizeof one);
    one.varType = one.varBaseType = QV_VAR_int;
    one.varBaseSize = 4;
    one.exp_type = QV_EXPIS_const;
    one.vInt = 1;
    lv_op_int(edt, code, QV_CODE_ipush, 1);
    check_additive_operands(edt, code, leftEnd, &value, &one, QV_EXPIS_val, QV_EXPIS_const,
                            direction ? QV_OP_SUB : QV_OP_ADD);
    convert_arith_value(edt, code, &field, &value, frame);
    lv_append(edt, code, addr, n);
    check_implicit_conversion(edt, code, &field, &value, QV_EXPIS_addr, QV_EXPIS_val);
    discard_expression_value(edt, code, &field, QV_EXPIS_addr);

    /* 3. All of it into the deferred buffer; 4. the address code again. */
    if (code->cnt > mark)
        append_deferred_code(edt, deferred, code->buf + mark, code->cnt - mark, toFront);
    code->cnt = mark;
    lv_append(edt, code, addr, n);
    if (addr != local)
        free(addr);
}
