/* jump_lists.cpp - conditions as pending jumps: the conditional jump, the
 * false and true exit lists (zeroPos, onePos), their patching, and the
 * materialization of a condition as an int 0 or 1.
 *
 * A list entry is the position of the displacement field of a `je`; an open
 * jump holds the displacement 0 until it is patched (target - position).
 * Falling through at the end of a condition means true when the last
 * pending exit is a false exit and false when it is a true exit. Where the
 * last exit must change its meaning, the compare in front of the trailing
 * `je` is negated in place and the entry is read as the other kind.
 *
 * In-place negation is exact only for integer and equality compares: an
 * ordered float compare is not the opposite relation once a NaN is
 * involved. A float or double compare with <, <=, > or >= is therefore
 * turned into an int test (ipush 0, icmpne) before its `je`, and
 * negate_last_compare refuses it, so that callers append a negated zero
 * test instead.
 *
 * A list that cannot grow reports C1111 and its jump is taken back off the
 * code: no jump with an open displacement is ever left behind.
 */
#include <string.h>
#include "compiler/front.h"

#define LOC_NOT_A_CALL          111
#define LOC_ILLEGAL_CONDITION   11
#define LOC_EXIT_LIST           27002

static int last_op(const QV_BUFFER *code)
{
    return code->cnt > 0 ? (unsigned char)code->buf[code->cnt - 1] : -1;
}

/* An ordered (<, <=, >, >=) float or double compare. */
static int is_ordered_float_compare(int op)
{
    return (op >= QV_CODE_fcmple && op <= QV_CODE_fcmpgt) ||
           (op >= QV_CODE_dcmple && op <= QV_CODE_dcmpgt);
}

/* Negates the compare whose closing byte is at last; 0 when there is none
 * that negates in place. */
static int negate_compare_ending_at(QV_BUFFER *code, int last)
{
    if (last < 0 || last >= code->cnt)
        return 0;
    unsigned char *p = (unsigned char *)code->buf;
    int op = p[last];
    if (!QV_vm_is_compare(op) || is_ordered_float_compare(op))
        return 0;
    int neg = negated_compare(op);
    if (op == QV_CODE_structcmpeq || op == QV_CODE_structcmpne) {
        if (last < ICODE_SIZE - 1 || p[last - ICODE_SIZE + 1] != op)
            return 0;
        p[last - ICODE_SIZE + 1] = (unsigned char)neg;
    }
    p[last] = (unsigned char)neg;
    return 1;
}

int negate_last_compare(QV_BUFFER *code)
{
    return negate_compare_ending_at(code, code->cnt - 1);
}

/* 1 when the code ends with a je. */
static int ends_with_je(const QV_BUFFER *code)
{
    return code->cnt >= ICODE_SIZE + 1 && last_op(code) == QV_CODE_je &&
           (unsigned char)code->buf[code->cnt - ICODE_SIZE] == QV_CODE_je;
}

int negate_compare_before_je(QV_BUFFER *code)
{
    if (ends_with_je(code))
        return negate_compare_ending_at(code, code->cnt - ICODE_SIZE - 1);
    return negate_last_compare(code);
}

void patch_jump(QV_BUFFER *code, int dispPos, int target)
{
    if (dispPos < 1 || dispPos + 4 > code->cnt)
        return;
    QV_vm_set_int((unsigned char *)code->buf + dispPos, target - dispPos);
}

void patch_jump_here(QV_BUFFER *code, int dispPos)
{
    if (dispPos >= 0)
        patch_jump(code, dispPos, code->cnt);
}

int emit_variable_test_jump(QVPP *edt, QV_BUFFER *code, int varPos, int v, int op)
{
    emit_load_int_from_var(edt, code, varPos);
    emit_op_int(edt, code, QV_CODE_ipush, v);
    emit_op(edt, code, op);
    return emit_op_int(edt, code, QV_CODE_je, 0);
}

static int displacement_at(const QV_BUFFER *code, int dispPos)
{
    if (dispPos < 1 || dispPos + 4 > code->cnt)
        return -1;
    return QV_vm_get_int((const unsigned char *)code->buf + dispPos);
}

int emit_open_jump(QVPP *edt, QV_BUFFER *code)
{
    return emit_op_int(edt, code, QV_CODE_jmp, 0);
}

int emit_conditional_jump(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int onTrue)
{
    if (!reserve_code(edt, code, EMIT_MARGIN))
        return -1;
    if ((attr->varState & QV_VSTATE_function) && attr->varfStars == 0) {
        QV_compile_err(4551, edt, (intptr_t)attr, LOC_NOT_A_CALL, 0, 0, QV_LINE_ERR);
        // The jump still follows a compare, so the code stays well formed.
        emit_test_nonzero(edt, code);
    } else if (!QV_vm_is_compare(last_op(code))) {
        if (!emit_test_against_zero(edt, code, attr, 0)) {
            QV_compile_err(2451, edt, (intptr_t)attr, LOC_ILLEGAL_CONDITION, 0, 0, QV_LINE_ERR);
            emit_test_nonzero(edt, code);
        }
    }
    if (is_ordered_float_compare(last_op(code)))
        emit_test_nonzero(edt, code);
    if (!onTrue)
        negate_last_compare(code);
    return emit_op_int(edt, code, QV_CODE_je, 0);
}

/* ------------------------------------------------------------------------
 * The exit lists
 */
static int grow_exit_list(QVPP *edt, int **list, int count, int *capacity, int needed)
{
    if (needed <= *capacity)
        return 1;
    if (needed < 0 || !QV_growRealloc(list, count, capacity, needed + 8 - *capacity, (int)sizeof(int), 8) ||
        needed > *capacity) {
        QV_compile_err(1111, edt, LOC_EXIT_LIST, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    return 1;
}

int grow_false_exits(QVPP *edt, int needed)
{
    return grow_exit_list(edt, &edt->zeroPos, edt->zeroCnt, &edt->zeroLen, needed);
}

int grow_true_exits(QVPP *edt, int needed)
{
    return grow_exit_list(edt, &edt->onePos, edt->oneCnt, &edt->oneLen, needed);
}

/* Takes the trailing je whose displacement field is at dispPos back off. */
static void take_back_jump(QV_BUFFER *code, int dispPos)
{
    if (dispPos == code->cnt - 5 && ends_with_je(code))
        code->cnt -= ICODE_SIZE;
}

/* Appends dispPos to an exit list; a list that cannot grow takes the jump
 * back off. */
static int add_exit(QVPP *edt, QV_BUFFER *code, int dispPos, int **list, int *count, int *capacity)
{
    if (dispPos < 0)
        return 0;
    if (!grow_exit_list(edt, list, *count, capacity, *count + 1)) {
        take_back_jump(code, dispPos);
        return 0;
    }
    (*list)[(*count)++] = dispPos;
    return 1;
}

int add_false_exit(QVPP *edt, QV_BUFFER *code, int dispPos)
{
    return add_exit(edt, code, dispPos, &edt->zeroPos, &edt->zeroCnt, &edt->zeroLen);
}

int add_true_exit(QVPP *edt, QV_BUFFER *code, int dispPos)
{
    return add_exit(edt, code, dispPos, &edt->onePos, &edt->oneCnt, &edt->oneLen);
}

/* ------------------------------------------------------------------------
 * Patching
 */

/* 1 when the last true exit since trueMark is the last exit of all and the
 * code's trailing je: falling through then means false. */
static int last_exit_is_trailing_true(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark)
{
    if (edt->oneCnt <= trueMark)
        return 0;
    int lastT = edt->onePos[edt->oneCnt - 1];
    if (edt->zeroCnt > falseMark && edt->zeroPos[edt->zeroCnt - 1] > lastT)
        return 0;
    return lastT == code->cnt - 5 && ends_with_je(code);
}

void patch_true_exits_here(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark)
{
    int n = edt->oneCnt - trueMark;
    if (n <= 0)
        return;
    int last = edt->oneCnt;
    // The last exit, a true exit, becomes a false exit by negation: then
    // falling through means true, and patch_false_exits sends it on.
    if (last_exit_is_trailing_true(edt, code, trueMark, falseMark) && negate_compare_before_je(code))
        last--;
    for (int i = trueMark; i < last; i++)
        patch_jump(code, edt->onePos[i], code->cnt);
}

void patch_false_exits(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark, int target)
{
    if (edt->oneCnt > trueMark) {
        int lastT = edt->onePos[edt->oneCnt - 1];
        int lastF = edt->zeroCnt > falseMark ? edt->zeroPos[edt->zeroCnt - 1] : -1;
        // Left open (and negated) by patch_true_exits_here.
        if (lastT > lastF && displacement_at(code, lastT) == 0)
            patch_jump(code, lastT, target);
    }
    for (int i = falseMark; i < edt->zeroCnt; i++)
        patch_jump(code, edt->zeroPos[i], target);
    edt->oneCnt = trueMark;
    edt->zeroCnt = falseMark;
}

void patch_true_exits_to(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark, int target)
{
    for (int i = trueMark; i < edt->oneCnt; i++)
        patch_jump(code, edt->onePos[i], target);
    if (edt->zeroCnt > falseMark) {
        int lastF = edt->zeroPos[edt->zeroCnt - 1];
        int lastT = edt->oneCnt > trueMark ? edt->onePos[edt->oneCnt - 1] : -1;
        // Falling through after a last false exit means true: that exit is
        // turned round into the back edge.
        if (lastF > lastT && lastF == code->cnt - 5 && ends_with_je(code) &&
            negate_compare_before_je(code))
            patch_jump(code, lastF, target);
    }
}

void patch_false_exits_to(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark, int target)
{
    for (int i = falseMark; i < edt->zeroCnt; i++) {
        // An exit already turned into the back edge keeps its target.
        if (i == edt->zeroCnt - 1 && displacement_at(code, edt->zeroPos[i]) != 0)
            continue;
        patch_jump(code, edt->zeroPos[i], target);
    }
    edt->zeroCnt = falseMark;
    edt->oneCnt = trueMark;
}

void materialize_condition(QVPP *edt, QV_BUFFER *code, int falseMark, int trueMark, int *frame,
                           QV_VAR_ATTR *attr)
{
    if (edt->zeroCnt <= falseMark && edt->oneCnt <= trueMark)
        return;
    attr->varParapos = 0;
    attr->varStructpos = 0;
    attr->varType = QV_VAR_int;
    attr->varBaseType = QV_VAR_int;
    attr->varStars = 0;
    attr->arr_num = 0;
    attr->varfStars = 0;
    attr->varConst = 0;
    attr->varState = 0;
    attr->constStr = 0;
    attr->exp_type = QV_EXPIS_val;
    attr->varBaseSize = 4;
    // Without a temporary counter the temporary comes from gautoLen: an
    // exit left unpatched would jump into its own operand.
    if (reserve_code(edt, code, EMIT_MARGIN_CONDITION)) {
        patch_true_exits_here(edt, code, trueMark, falseMark);
        emit_op_int(edt, code, QV_CODE_ipush, 1);
        int temp = alloc_local_temp(edt, frame, 4);
        emit_store_int_to_var(edt, code, temp);
        int over = emit_open_jump(edt, code);
        patch_false_exits(edt, code, trueMark, falseMark, code->cnt);
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        emit_store_int_to_var(edt, code, temp);
        patch_jump(code, over, code->cnt);
        emit_var_address(edt, code, temp);
        emit_op(edt, code, QV_CODE_iload);
    }
    edt->zeroCnt = falseMark;
    edt->oneCnt = trueMark;
}
