/* user_conversions.cpp - stores whose value is a class object that reaches
 * the target's type only through a conversion function of its class.
 *
 * Each store is first checked silently (the check emits the store). When
 * that fails for a class value, the emitted store is cut off at storePos,
 * the conversion function is called on the value (its code runs from the
 * value's start to storePos) and the store is emitted once more; a store
 * that still fails is reported there, once, as C2440 with context "=".
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/pending.h"
#include "compiler/class/class.h"

#define CONTEXT_ASSIGN      16
#define LOC_COPY_CODE       16609

/* A class object (a reference to one counts), not a function or a pointer;
 * an enumeration value counts too. */
static int class_value(const QV_VAR_ATTR *a)
{
    if (cv_funcptr(a) || cv_function(a) || cv_memberptr(a))
        return 0;
    if (!(a->varStars == 0 || (a->varStars == 1 && cv_ref(a))))
        return 0;
    return cv_class_based(a) || cv_enum_value(a);
}

/* Calls the conversion function of value's class towards target on the
 * value whose code runs from valueStart to the end; 1 when one was called. */
static int call_conversion(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *value,
                           int *kind, const QV_VAR_ATTR *target, int valueStart,
                           const unsigned char *resultCode, int resultLenOrVar)
{
    if (!cv_class_based(value))
        return 0;
    QV_VAR_ATTR t = *target;
    cv_drop_reference(&t);
    return resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                       valueStart, code->cnt, value, kind, &t, QV_EXPIS_val, 0,
                                       resultCode, resultLenOrVar);
}

/* The converted value as an r-value of the target's kind. */
static void prepare_value(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *target,
                          QV_VAR_ATTR *value, int *kind)
{
    if (cv_ref(target))
        return;
    if (*kind == QV_EXPIS_addr) {
        load_lvalue(edt, value, code);
        *kind = QV_EXPIS_val;
    }
    value->exp_type = (unsigned char)*kind;
    convert_arith_value(edt, code, target, value, frame);
}

void apply_conversion_function(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *target,
                               QV_VAR_ATTR *value, int *valueKind, int storePos, int targetVar)
{
    int saved = edt->nowr_warn;
    int kind = valueKind ? *valueKind : value->exp_type;
    edt->nowr_warn = 2;
    int failed = check_implicit_conversion(edt, code, target, value, QV_EXPIS_addr, kind);
    if (!failed) {
        edt->nowr_warn = saved;
        return;
    }
    if (!class_value(value)) {
        edt->nowr_warn = saved;
        report_conversion_error(edt, target, value, CONTEXT_ASSIGN, failed);
        return;
    }
    if (storePos >= 0 && storePos < code->cnt)
        code->cnt = storePos;
    QV_VAR_ATTR t = *target;
    cv_drop_reference(&t);
    /* The object's address is what the code before storePos leaves on the
     * stack: the call has no operand code of its own. */
    if (call_conversion(edt, code, frame, value, &kind, &t, code->cnt, NULL, 0)) {
        prepare_value(edt, code, frame, &t, value, &kind);
        if (targetVar)
            emit_var_address(edt, code, targetVar);
        check_implicit_conversion(edt, code, &t, value, QV_EXPIS_addr, kind);
        if (valueKind)
            *valueKind = kind;
    } else {
        report_conversion_error(edt, target, value, CONTEXT_ASSIGN, failed);
    }
    edt->nowr_warn = saved;
}

void store_element_through_pointer(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *element,
                                   QV_VAR_ATTR *value, int offset, int pointerVar, int valueKind)
{
    int kind = valueKind;
    if (kind == QV_EXPIS_addr) {
        load_lvalue(edt, value, code);
        kind = QV_EXPIS_val;
    } else if (kind == QV_EXPIS_noval) {
        /* An element without a value is 0. */
        int cls = element->varStructpos;
        memset(value, 0, sizeof *value);
        value->varType = value->varBaseType = QV_VAR_int;
        value->varBaseSize = 4;
        value->varStructpos = cls;
        if (cv_room(edt, code, 16))
            cv_put_op_int(code, QV_CODE_ipush, 0);
        kind = QV_EXPIS_const;
    }
    value->exp_type = (unsigned char)kind;
    element->varState &= ~QV_VSTATE_temparray;
    convert_arith_value(edt, code, element, value, frame);
    int storePos = code->cnt;
    if (!cv_room(edt, code, 32))
        return;
    emit_var_address(edt, code, pointerVar);
    cv_put_op(code, QV_CODE_iload);
    if (offset != 0) {
        cv_put_op_int(code, QV_CODE_ipush, offset);
        cv_put_op(code, QV_CODE_iadd);
    }
    unsigned char savedConst = value->varConst;
    value->varConst = 0;
    apply_conversion_function(edt, code, frame, element, value, &kind, storePos, 0);
    value->varConst = savedConst;
    if (cv_room(edt, code, 8))
        cv_put_op(code, QV_CODE_pop);
}

int apply_user_conversion(QVPP *edt, QV_BUFFER *code, int storePos, QV_VAR_ATTR *value,
                          QV_VAR_ATTR *target, int valueKind, int *frame, int *skip,
                          const unsigned char *addrCode, int addrLenOrVar, int valueStart)
{
    int saved = edt->nowr_warn;
    int kind = valueKind;
    edt->nowr_warn = 2;
    int failed = check_implicit_conversion(edt, code, target, value, QV_EXPIS_addr, kind);
    if (!failed) {
        edt->nowr_warn = saved;
        if (skip)
            *skip = 0;
        if (cv_is_class_kind(target->varType) && !cv_function(value) && valueStart >= 0 &&
            valueStart <= storePos && storePos <= code->cnt) {
            /* The class copy is made again by the copy operation, which
             * calls a copy constructor where the class has one. */
            int len = code->cnt - valueStart;
            unsigned char local[256];
            unsigned char *set = len <= (int)sizeof local ? local : (unsigned char *)malloc((size_t)len);
            if (set == NULL) {
                QV_compile_err(1111, edt, LOC_COPY_CODE, 0, 0, 0, QV_LINE_ERR);
                return 0;
            }
            memcpy(set, cv_bytes(code) + valueStart, (size_t)len);
            code->cnt = valueStart;
            int emitted = 0;
            emit_class_copy(edt, code, frame, set, storePos - valueStart, target->varStructpos,
                            target->varBaseSize, value, addrCode ? 0 : addrLenOrVar, 0, &emitted);
            if (!emitted && cv_room(edt, code, len + 8)) {
                code->cnt = valueStart;
                memcpy(cv_bytes(code) + code->cnt, set, (size_t)len);
                code->cnt += len;
            }
            if (set != local)
                free(set);
        }
        return 0;
    }
    if (!class_value(value)) {
        edt->nowr_warn = saved;
        report_conversion_error(edt, target, value, CONTEXT_ASSIGN, failed);
        return 0;
    }
    if (storePos >= 0 && storePos < code->cnt)
        code->cnt = storePos;
    QV_VAR_ATTR t = *target;
    cv_drop_reference(&t);
    int start = valueStart >= 0 && valueStart <= code->cnt ? valueStart : code->cnt;
    int converted = call_conversion(edt, code, frame, value, &kind, &t, start, addrCode,
                                    addrCode ? addrLenOrVar : 0);
    edt->nowr_warn = saved;
    if (skip && *skip)
        return converted;
    prepare_value(edt, code, frame, target, value, &kind);
    if (addrCode != NULL && addrLenOrVar > 0) {
        if (cv_room(edt, code, addrLenOrVar + 8)) {
            memcpy(cv_bytes(code) + code->cnt, addrCode, (size_t)addrLenOrVar);
            code->cnt += addrLenOrVar;
        }
    } else if (addrLenOrVar) {
        emit_var_address(edt, code, addrLenOrVar);
    }
    check_implicit_conversion(edt, code, target, value, QV_EXPIS_addr, kind);
    return converted;
}
