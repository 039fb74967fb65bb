/* logical.cpp - the logical-AND and logical-OR levels.
 *
 * One engine serves both: `&&` leaves its condition as false exits (falling
 * through means true), `||` as true exits (falling through means false).
 * Before the right operand the left operand's exits of the other kind are
 * sent to the right operand's start; when the last of them is the trailing
 * je it is negated and joins the level's own list instead. Each operand
 * flushes its own deferred code before its branch, so the side effects of a
 * right operand run only when it is evaluated; an address is loaded before
 * that flush, so that a postfix increment never runs before its read.
 *
 * A constant left operand decides at compile time: `0 && x` and `1 || x`
 * drop x's code (calls included) and leave the constant, x being compiled
 * as an unevaluated operand (decltype_val raised); `1 && x` and `0 || x`
 * leave x as a 0/1 condition.
 *
 * A class operand goes through the class's operator function for the level
 * when there is one; otherwise its conversion function gives its truth
 * value and it is a condition like any other.
 */
#include <string.h>
#include "compiler/expr/emit_internal.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/lookup_util.h"

#define LOC_AND_OPERAND         1181
#define LOC_OR_OPERAND          1182

/* Truth of a constant operand; a string literal is a non-null address. */
static int constant_truth(const QV_VAR_ATTR *attr)
{
    if (attr->varStars > 0 && attr->constStr)
        return 1;
    return is_constant_true(attr);
}

/* Length of the constant push the code ends with that begins at or after
 * from (6 or 10 bytes), 0 when the code does not end with one. */
static int trailing_constant_push(const QV_BUFFER *code, int from)
{
    int op = code_last_op(code);
    int n = op == QV_CODE_lpush ? LCODE_SIZE
            : (op == QV_CODE_ipush || op == QV_CODE_strpush) ? ICODE_SIZE : 0;
    if (n == 0 || code->cnt - n < from || (unsigned char)code->buf[code->cnt - n] != op)
        return 0;
    return n;
}

static void push_int_constant(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int value)
{
    make_plain_int(attr);
    attr->exp_type = QV_EXPIS_const;
    attr->vInt64 = 0;
    attr->vInt = value;
    emit_op_int(edt, code, QV_CODE_ipush, value);
}

/* The left operand's exits of the other kind (true exits before `&&`, false
 * exits before `||`) go to the right operand's start, the current end. */
static void route_left_exits(QVPP *edt, QV_BUFFER *code, int falseMark, int trueMark, int isAnd)
{
    int **otherList = isAnd ? &edt->onePos : &edt->zeroPos;
    int *otherCnt = isAnd ? &edt->oneCnt : &edt->zeroCnt;
    int otherMark = isAnd ? trueMark : falseMark;
    int *sameList = isAnd ? edt->zeroPos : edt->onePos;
    int sameCnt = isAnd ? edt->zeroCnt : edt->oneCnt;
    int sameMark = isAnd ? falseMark : trueMark;
    if (*otherCnt <= otherMark)
        return;
    int lastOther = (*otherList)[*otherCnt - 1];
    int lastSame = sameCnt > sameMark ? sameList[sameCnt - 1] : -1;
    int moved = -1;
    // Falling through after a last exit of the other kind means the
    // opposite of what the level needs: that exit changes kind.
    if (lastOther > lastSame && lastOther == code->cnt - 5 && code_ends_with_je(code) &&
        negate_compare_before_je(code)) {
        moved = lastOther;
        (*otherCnt)--;
    }
    for (int i = otherMark; i < *otherCnt; i++)
        patch_jump(code, (*otherList)[i], code->cnt);
    *otherCnt = otherMark;
    if (moved >= 0) {
        if (isAnd)
            add_false_exit(edt, code, moved);
        else
            add_true_exit(edt, code, moved);
    }
}

/* Adds the level's exit for an operand that left none. */
static void add_operand_exit(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int isAnd)
{
    int at = emit_conditional_jump(edt, code, attr, !isAnd);
    if (isAnd)
        add_false_exit(edt, code, at);
    else
        add_true_exit(edt, code, at);
}

static int operand_level(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                         int *frame, QV_VAR_ATTR *attr, int isAnd)
{
    return isAnd ? compile_bitor_expression(edt, code, tokens, pos, end, frame, attr)
                 : compile_logical_and(edt, code, tokens, pos, end, frame, attr);
}

/* A reference operand loses one level. */
static void drop_reference(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int *kind)
{
    if (*kind != QV_EXPIS_noval && (attr->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        dereference_one_level(edt, code, attr, kind);
}

/* Whether a non-member operator function name has a parameter of class cls. */
static int global_operator_takes(QVPP *edt, int name, int cls)
{
    int rec = lk_binding(edt, name);
    for (int guard = 0; rec > 0 && rec < edt->qv_stable_cnt && guard < 256; guard++) {
        if (IS_PARA_STATE(edt, rec, QV_VSTATE_function)) {
            int p = rec + VAR_HEAD_SIZE, e = p + EXDATlen(edt, rec);
            for (; EXDATlen(edt, rec) > 0 && e <= edt->qv_stable_cnt && p + VAR_BLANK_HEAD <= e &&
                   EXDATlen(edt, p) >= 0 && p + THIS_ITEM_LEN(edt, p) <= e;
                 p += THIS_ITEM_LEN(edt, p))
                if (QV_var_head(edt, p)->structPos == cls)
                    return 1;
        }
        int next = QV_get_Func_Last_pos(edt, rec);
        rec = next != rec ? next : 0;
    }
    return 0;
}

/* An operator function for `&&` or `||` that could take a class operand:
 * a member of its class or a non-member of that name. */
static int has_logical_operator(QVPP *edt, const QV_VAR_ATTR *attr, int isAnd)
{
    int name = QV_operator_name(edt, isAnd ? QV_OPERATOR_two_and : QV_OPERATOR_two_or);
    if (name <= 0)
        return 0;
    int cls = attr->varStructpos;
    int m = cls > 0 ? find_class_member(edt, &cls, name, 1, 1) : 0;
    if (m > 0 && IS_PARA_STATE(edt, m, QV_VSTATE_function))
        return 1;
    return global_operator_takes(edt, name, attr->varStructpos);
}

/* A class operand (its code from mark to the end) without an operator
 * function for the level becomes its truth value through its conversion
 * function; 1 when it is no class object any more. */
static int class_to_truth(QVPP *edt, int *frame, QV_BUFFER *code, int mark, QV_VAR_ATTR *attr,
                          int *kind, int isAnd)
{
    if (!is_class_operand(attr) || has_logical_operator(edt, attr, isAnd))
        return 0;
    int k = *kind;
    if (!convert_object_to_bool_or_int(edt, frame, code, mark, attr, &k, 1))
        return 0;
    if (k == QV_EXPIS_addr && !is_class_operand(attr)) {
        load_lvalue(edt, attr, code);
        k = QV_EXPIS_val;
    }
    attr->exp_type = (unsigned char)k;
    *kind = k;
    return !is_class_operand(attr);
}

static int compile_logical_chain(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                 int end, int *frame, QV_VAR_ATTR *attr, int isAnd)
{
    const int opChar = isAnd ? '&' : '|';
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    int falseMark = edt->zeroCnt, trueMark = edt->oneCnt;
    int start = code->cnt;
    int kind = operand_level(edt, code, tokens, pos, end, frame, attr, isAnd);
    peek_token(edt, tokens, pos, end);
    if (!token_pair_at(tokens, *pos, end, opChar, opChar))
        return kind;

    int operators = 0;
    while (token_pair_at(tokens, *pos, end, opChar, opChar)) {
        *pos += 2;
        operators++;
        if (kind == QV_EXPIS_noval) {
            QV_compile_err(2059, edt, (intptr_t)(isAnd ? "&&" : "||"), 0, 0,
                           isAnd ? LOC_AND_OPERAND : LOC_OR_OPERAND, QV_LINE_ERR);
            push_int_constant(edt, code, attr, 0);
            kind = QV_EXPIS_const;
        }
        drop_reference(edt, code, attr, &kind);

        // The left operand.
        int leftConst = 0, leftTrue = 0;
        int leftClass = is_class_operand(attr);
        if (kind == QV_EXPIS_const) {
            int n = trailing_constant_push(code, start);
            if (n > 0) {
                leftConst = 1;
                leftTrue = constant_truth(attr);
                code->cnt -= n;
            }
        }
        if (!leftConst) {
            if (leftClass && class_to_truth(edt, frame, code, start, attr, &kind, isAnd))
                leftClass = 0;
            if (kind == QV_EXPIS_addr && !leftClass)
                load_lvalue(edt, attr, code);
            flush_deferred_code_keep_compare(edt, code, &mark);
            if (leftClass) {
                // Without an operator function a class object is no
                // condition; it is reported when the built-in operator is
                // taken below.
            } else if (edt->zeroCnt == falseMark && edt->oneCnt == trueMark) {
                add_operand_exit(edt, code, attr, isAnd);
            } else {
                route_left_exits(edt, code, falseMark, trueMark, isAnd);
            }
        }

        // The right operand.
        DEFER_MARK rightMark;
        take_defer_mark(edt, code, &rightMark);
        int rightFalseMark = edt->zeroCnt, rightTrueMark = edt->oneCnt;
        int rightStart = code->cnt;
        int rightRows = edt->localDestructormem.cnt;
        QV_VAR_ATTR right;
        memset(&right, 0, sizeof right);
        unsigned char noEffect = edt->has_no_effect;
        edt->has_no_effect = 0;
        // After 0 && and 1 || the right operand never runs: it is compiled
        // as an unevaluated operand (no division-by-zero report, no
        // uninitialised-read report), and its code is dropped below.
        unsigned char unevaluated = edt->decltype_val;
        if (leftConst && leftTrue != isAnd && edt->decltype_val < 255)
            edt->decltype_val++;
        int rkind = operand_level(edt, code, tokens, pos, end, frame, &right, isAnd);
        edt->decltype_val = unevaluated;
        edt->has_no_effect = noEffect;
        if (rkind == QV_EXPIS_noval) {
            QV_compile_err(2059, edt, (intptr_t)(isAnd ? "&&" : "||"), 0, 0,
                           isAnd ? LOC_AND_OPERAND : LOC_OR_OPERAND, QV_LINE_ERR);
            make_plain_int(attr);
            kind = QV_EXPIS_val;
            break;
        }
        drop_reference(edt, code, &right, &rkind);
        int rightNoExits = edt->zeroCnt == rightFalseMark && edt->oneCnt == rightTrueMark;
        if (rkind == QV_EXPIS_addr && !is_class_operand(&right) && rightNoExits)
            load_lvalue(edt, &right, code);
        flush_deferred_code_keep_compare(edt, code, &rightMark);
        if (!leftClass && edt->localDestructormem.cnt > rightRows && !is_class_operand(&right) &&
            (right.varStars > 0 || right.varType <= QV_VAR_uint || !rightNoExits)) {
            /* The right operand's temporaries exist only when it ran: they
             * end on its own path, its value kept in a slot meanwhile. */
            materialize_condition(edt, code, rightFalseMark, rightTrueMark, frame, &right);
            int slot = spill_int_to_temp(edt, code, frame);
            emit_temporary_destructors(edt, frame, code, rightRows);
            emit_var_address(edt, code, slot);
            emit_op(edt, code, QV_CODE_iload);
            if (right.varStars == 0)
                make_plain_int(&right);
            rkind = QV_EXPIS_val;
            rightNoExits = 1;
        }

        if (leftClass) {
            materialize_condition(edt, code, rightFalseMark, rightTrueMark, frame, &right);
            int lk = kind, rk = rkind;
            int name = QV_operator_name(edt, isAnd ? QV_OPERATOR_two_and : QV_OPERATOR_two_or);
            if (overload_binary_operator(edt, frame, code, 0, name, start, rightStart, attr, &lk,
                                         &right, &rk, falseMark, trueMark)) {
                kind = lk;
                peek_token(edt, tokens, pos, end);
                continue;
            }
            QV_compile_err(2451, edt, (intptr_t)attr, 11, 0, 0, QV_LINE_ERR);
        } else if (rightNoExits && is_class_operand(&right)) {
            class_to_truth(edt, frame, code, rightStart, &right, &rkind, isAnd);
        }

        int rightConst = rkind == QV_EXPIS_const &&
                         trailing_constant_push(code, rightStart) == code->cnt - rightStart;
        if (leftConst && rightConst) {
            int value = isAnd ? (leftTrue && constant_truth(&right))
                              : (leftTrue || constant_truth(&right));
            code->cnt = rightStart;
            push_int_constant(edt, code, attr, value);
            kind = QV_EXPIS_const;
        } else if (leftConst && leftTrue != isAnd) {
            // 0 && x, 1 || x: x is never evaluated.
            code->cnt = rightStart;
            edt->zeroCnt = rightFalseMark;
            edt->oneCnt = rightTrueMark;
            push_int_constant(edt, code, attr, leftTrue);
            kind = QV_EXPIS_const;
        } else if (leftConst) {
            // 1 && x, 0 || x: x decides, as a 0/1 condition.
            if (rightNoExits && !code_ends_with_compare(code) &&
                !emit_test_against_zero(edt, code, &right, 0))
                QV_compile_err(2451, edt, (intptr_t)&right, 11, 0, 0, QV_LINE_ERR);
            make_plain_int(attr);
            kind = QV_EXPIS_val;
        } else {
            if (rightNoExits)
                add_operand_exit(edt, code, &right, isAnd);
            make_plain_int(attr);
            kind = QV_EXPIS_val;
        }
        attr->exp_type = (unsigned char)kind;
        peek_token(edt, tokens, pos, end);
    }
    if (operators) {
        // The result is a plain integer: no enumeration type, no bit field.
        if (attr->varBaseType <= QV_VAR_uint64 && attr->varStructpos > 0)
            attr->varStructpos = 0;
        attr->varState &= ~QV_VSTATE_bit;
    }
    return kind;
}

int compile_logical_and(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr)
{
    return compile_logical_chain(edt, code, tokens, pos, end, frame, attr, 1);
}

int compile_logical_or(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr)
{
    return compile_logical_chain(edt, code, tokens, pos, end, frame, attr, 0);
}
