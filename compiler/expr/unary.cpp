/* unary.cpp - the prefix operators -, +, ! and ~.
 *
 * The operand is compiled by the operand compiler. A constant operand is
 * folded and pushed again (its code replaced); otherwise the operator's
 * instruction follows the operand's value. `!` on a condition that left
 * jump lists exchanges the false and true exits added by the operand and
 * emits nothing; on a value it negates a trailing compare, or appends a
 * negated zero test where the compare cannot be negated in place.
 * Integer operands below int are widened first, as the arithmetic of the
 * stack machine is done in whole slots; the result then has kind int.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/emit_internal.h"

#define LOC_NO_OPERAND          115
#define LOC_ILLEGAL_OPERAND     172
#define LOC_NO_EFFECT           1

static int is_enum_value(const QV_VAR_ATTR *a)
{
    return a->varBaseType <= QV_VAR_uint64 && a->varStructpos > 0 && a->varType <= QV_VAR_typedef &&
           a->varStars == 0;
}

static void report_illegal(QVPP *edt, QV_VAR_ATTR *attr, int op)
{
    QV_compile_err(2171, edt, (intptr_t)attr, op, 0, LOC_ILLEGAL_OPERAND, QV_LINE_ERR);
}

/* Exchanges the false and true exits added since the marks. */
static int exchange_exits(QVPP *edt, int falseMark, int trueMark)
{
    int nf = edt->zeroCnt - falseMark, nt = edt->oneCnt - trueMark;
    if (!grow_false_exits(edt, falseMark + nt) || !grow_true_exits(edt, trueMark + nf))
        return 0;
    int small[64];
    int *saved = nf <= 64 ? small : (int *)malloc((size_t)nf * sizeof(int));
    if (!saved) {
        QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    memcpy(saved, edt->zeroPos + falseMark, (size_t)nf * sizeof(int));
    memcpy(edt->zeroPos + falseMark, edt->onePos + trueMark, (size_t)nt * sizeof(int));
    memcpy(edt->onePos + trueMark, saved, (size_t)nf * sizeof(int));
    edt->zeroCnt = falseMark + nt;
    edt->oneCnt = trueMark + nf;
    if (saved != small)
        free(saved);
    return 1;
}

/* Integer promotion of a char or short operand: the kind int. */
static int promoted_kind(int kind)
{
    return kind < QV_VAR_int ? QV_VAR_int : kind;
}

/* Folds the operator into the constant operand; 0 after C2171. */
static int fold_constant(QVPP *edt, QV_VAR_ATTR *attr, int op)
{
    int kind = attr->varType;
    int isAddress = attr->varStars > 0 || kind == QV_VAR_address || kind > QV_VAR_float;
    switch (op) {
    case '+':
    case '-':
        if (isAddress) {
            report_illegal(edt, attr, op);
            return 0;
        }
        if (op == '+') {
            attr->varType = attr->varBaseType = (unsigned char)promoted_kind(kind);
            return 1;
        }
        if (kind == QV_VAR_int64 || kind == QV_VAR_uint64)
            attr->vInt64 = (long long)(0ULL - (unsigned long long)attr->vInt64);
        else if (kind == QV_VAR_double)
            attr->vInt64 = (long long)((unsigned long long)attr->vInt64 ^ 0x8000000000000000ULL);
        else if (kind == QV_VAR_float)
            attr->vInt = (int)((unsigned int)attr->vInt ^ 0x80000000u);
        else
            attr->vInt = (int)(0u - (unsigned int)attr->vInt);
        attr->varType = attr->varBaseType = (unsigned char)promoted_kind(kind);
        return 1;
    case '~':
        if (isAddress || kind == QV_VAR_double || kind == QV_VAR_float) {
            report_illegal(edt, attr, op);
            return 0;
        }
        if (kind == QV_VAR_int64 || kind == QV_VAR_uint64)
            attr->vInt64 = ~attr->vInt64;
        else
            attr->vInt = ~attr->vInt;
        attr->varType = attr->varBaseType = (unsigned char)promoted_kind(kind);
        return 1;
    default: {   // '!'
        if (attr->varStars == 0 && kind >= QV_VAR_void) {
            report_illegal(edt, attr, op);
            return 0;
        }
        int truth = attr->varStars > 0 && attr->constStr ? 1 : is_constant_true(attr);
        make_plain_int(attr);
        attr->vInt64 = 0;
        attr->vInt = !truth;
        return 1;
    }
    }
}

void compile_unary_operator(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                            int *frame, QV_VAR_ATTR *attr, int operandMark, int *kind, int op)
{
    int falseMark = edt->zeroCnt, trueMark = edt->oneCnt;
    if (operandMark < 0 || operandMark > code->cnt)
        operandMark = code->cnt;
    int errors = edt->lineErr;
    int k = compile_operand(edt, code, tokens, pos, end, frame, attr);
    if (k == QV_EXPIS_noval) {
        // An operand that failed has been reported: a run of operators
        // over it (!!!!...) gives one diagnostic, not one per operator.
        char name[2] = { (char)op, 0 };
        if (edt->lineErr == errors)
            QV_compile_err(2059, edt, (intptr_t)name, 0, 0, LOC_NO_OPERAND, QV_LINE_ERR);
        *kind = QV_EXPIS_noval;
        return;
    }
    if (attr->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar))
        dereference_one_level(edt, code, attr, &k);

    if (is_class_operand(attr) || is_enum_value(attr)) {
        // An operator function first, else the conversion of the object
        // (an enumeration value takes the built-in operator).
        int number = op == '-' ? QV_OPERATOR_negtive : op == '+' ? QV_OPERATOR_positive
                     : op == '!' ? QV_OPERATOR_fei : QV_OPERATOR_not;
        int lk = k;
        if (resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, number), operandMark,
                                        -1, attr, &lk, NULL, 0, 0, NULL, 0)) {
            *kind = lk;
            return;
        }
        if (is_class_operand(attr))
            convert_object_to_bool_or_int(edt, frame, code, operandMark, attr, &k, op == '!');
    }

    if (k == QV_EXPIS_const && edt->zeroCnt == falseMark && edt->oneCnt == trueMark) {
        if (fold_constant(edt, attr, op)) {
            code->cnt = operandMark;
            emit_constant_push(edt, attr, 0, code);
            attr->varParapos = 0;
            attr->exp_type = QV_EXPIS_const;
            *kind = QV_EXPIS_const;
            if (is_enum_value(attr))
                attr->varStructpos = 0;
            return;
        }
        *kind = k;
        return;
    }

    if ((attr->varState & QV_VSTATE_function) && k != QV_EXPIS_addr) {
        report_illegal(edt, attr, op);
        make_plain_int(attr);
        *kind = QV_EXPIS_val;
        return;
    }

    if (edt->has_no_effect && peek_token(edt, tokens, pos, end) == ';') {
        char name[2] = { (char)op, 0 };
        QV_compile_err(4552, edt, (intptr_t)name[0], 0, 0, LOC_NO_EFFECT, QV_LINE_ERR);
        *kind = k;
        return;
    }

    int hasExits = edt->zeroCnt != falseMark || edt->oneCnt != trueMark;
    if (op == '!' && hasExits) {
        exchange_exits(edt, falseMark, trueMark);
        make_plain_int(attr);
        attr->exp_type = QV_EXPIS_val;
        *kind = QV_EXPIS_val;
        return;
    }
    if (hasExits)
        materialize_condition(edt, code, falseMark, trueMark, frame, attr);
    if (k == QV_EXPIS_addr)
        load_lvalue(edt, attr, code);

    int type = attr->varStars > 0 ? QV_VAR_address : attr->varType;
    switch (op) {
    case '+':
    case '-':
    case '~':
        if (type <= QV_VAR_uint) {
            emit_var2var(code, type, QV_VAR_int);
            if (op == '-')
                emit_op(edt, code, QV_CODE_ineg);
            else if (op == '~')
                emit_op(edt, code, QV_CODE_inot);
            attr->varType = attr->varBaseType = (unsigned char)promoted_kind(type);
        } else if (type == QV_VAR_int64 || type == QV_VAR_uint64) {
            if (op != '+')
                emit_op(edt, code, op == '-' ? QV_CODE_lneg : QV_CODE_lnot);
        } else if (type == QV_VAR_double && op != '~') {
            if (op == '-')
                emit_op(edt, code, QV_CODE_dneg);
        } else if (type == QV_VAR_float && op != '~') {
            if (op == '-')
                emit_op(edt, code, QV_CODE_fneg);
        } else {
            report_illegal(edt, attr, op);
        }
        if (attr->varStructpos == QV_VTYPE_bool || attr->varStructpos == QV_VTYPE_wchar_t)
            attr->varStructpos = 0;
        break;
    default:    // '!'
        if (!negate_last_compare(code) && !emit_test_against_zero(edt, code, attr, 1))
            report_illegal(edt, attr, op);
        make_plain_int(attr);
        break;
    }
    attr->varParapos = 0;
    attr->exp_type = QV_EXPIS_val;
    if (is_enum_value(attr))
        attr->varStructpos = 0;
    *kind = QV_EXPIS_val;
}
