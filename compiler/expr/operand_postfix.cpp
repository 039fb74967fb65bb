/* operand_postfix.cpp - the postfix loop of an operand: subscripts, calls,
 * member access (operand_member.cpp), postfix ++ and --, and the
 * construction of a class temporary T(args).
 *
 * Each step leaves the operand as the next one expects it: an address
 * (QV_EXPIS_addr) or a value (QV_EXPIS_val) on the VM stack, described by
 * the attribute. A call moves the callee's code (everything from the operand
 * mark: the function push, or the object and member-function push) behind
 * the argument code, so the VM code of a call reads: argbin, the arguments
 * last first, a hidden result slot, the callee, the call instruction.
 */
#include <string.h>
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/casts.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"
#include "compiler/interfaces.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

/* Operand of the funcpush that calls the alloca routine. */
#define ALLOCA_TARGET ((int)(QV_FUNC_VALUE_BASE | (unsigned int)QV_ALLOCA))

static const unsigned int REFERENCE_BITS = QV_VSTATE_refvar | QV_VSTATE_2refvar;

/* ------------------------------------------------------------------------
 * Subscripts
 */
/* The index's checks and its conversion to int. */
static void convert_index(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *ix, int *ik,
                          int ixStart)
{
    if (*ik == QV_EXPIS_noval) {
        report_syntax_char(edt, ']', 32);
        return;
    }
    if (ix->varStars == 0 && ix->varBaseType >= QV_VAR_struct && ix->varBaseType <= QV_VAR_class)
        convert_object_to_bool_or_int(edt, frame, code, ixStart, ix, ik, 0);
    if (*ik == QV_EXPIS_addr)
        load_lvalue(edt, ix, code);
    if (ix->varStars > 0 || ix->varType == QV_VAR_array) {
        QV_compile_err(2107, edt, 0, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    switch (ix->varBaseType) {
    case QV_VAR_char: case QV_VAR_uchar: case QV_VAR_short: case QV_VAR_ushort:
    case QV_VAR_int64: case QV_VAR_uint64:
        narrow_constant_to_int(code, ix, *ik);
        break;
    case QV_VAR_double: case QV_VAR_float:
        QV_compile_err(2108, edt, 0, 0, 0, 0, QV_LINE_ERR);
        break;
    case QV_VAR_struct: case QV_VAR_union: case QV_VAR_class:
        QV_compile_err(2677, edt, (intptr_t)ix, '[', 0, 3, QV_LINE_ERR);
        break;
    default:
        if (ix->varType > QV_VAR_enum)
            QV_compile_err(2275, edt, (intptr_t)ix, 0, 6, 0, QV_LINE_ERR);
        break;
    }
}

/* Steps the operand to its element; 0 when it cannot be subscripted (the
 * caller reports). */
static int step_operand(QVPP *edt, QV_VAR_ATTR *attr)
{
    if (attr->varStars > 0) {
        attr->varStars--;
        attr->exState &= ~QV_exSTA_const_object;
        if (attr->varStars == 0) {
            attr->varType = attr->varBaseType;
            attr->varConst = 0;
            if (attr->varType == QV_VAR_array && attr->varArypos > 0 &&
                attr->varArypos + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
                attr->varBaseSize = QV_get_SIZE_pos(edt, attr->varArypos);
            if (attr->varType == QV_VAR_void)
                QV_compile_err(2100, edt, attr->varParapos, 55, 0, 0, QV_LINE_ERR);
        }
        return 1;
    }
    if (attr->varType == QV_VAR_array || attr->varBaseType == QV_VAR_array) {
        step_into_array(edt, attr);
        mark_record_valued(edt, attr->varParapos);
        return 1;
    }
    return 0;
}

static int compile_subscript(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                             int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int kind)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    if (attr->varType == QV_VAR_none) {
        // An operand whose error is reported: its subscripts are passed over.
        while (c == '[') {
            p = skip_balanced_group(tokens, p, end);
            p = next_token(edt, tokens, p, end, &c);
        }
        *pos = p;
        return kind;
    }
    while (c == '[') {
        p++;
        if (attr->varStars > 0 && kind == QV_EXPIS_addr) {
            emit_op(edt, code, QV_CODE_iload);
            kind = QV_EXPIS_val;
        }
        QV_VAR_ATTR ix;
        memset(&ix, 0, sizeof ix);
        unsigned char next = 0;
        // The index is no operand of a pending `&`: its names are values.
        int hn = edt->has_no_effect;
        int ep = edt->elementptr_flag;
        edt->has_no_effect = 0;
        edt->elementptr_flag = 0;
        int ixStart = code->cnt;
        int ik = compile_assign_expression(edt, code, tokens, &p, end, frame, &ix, &next, 0);
        edt->has_no_effect = (unsigned char)hn;
        edt->elementptr_flag = (unsigned char)ep;
        int stepped = step_operand(edt, attr);
        if (!stepped && attr->varStars == 0 && attr->varBaseType >= QV_VAR_struct &&
            attr->varBaseType <= QV_VAR_class && !(attr->varState & QV_VSTATE_function)) {
            int name = QV_operator_name(edt, QV_OPERATOR_array);
            int k = kind;
            if (name && resolve_overloaded_operator(edt, frame, code, name, st->mark, ixStart, attr,
                                                    &k, &ix, ik, 0, NULL, 0)) {
                mark_record_valued(edt, attr->varParapos);
                kind = k;
                p = next_token(edt, tokens, p, end, &c);
                if (c == ']')
                    p = next_token(edt, tokens, p + 1, end, &c);
                else
                    report_missing(edt, tokens, p, end, ']', 26);
                continue;
            }
            // A conversion function may make the object a pointer.
            CODE_SAVE saved;
            if (!save_code_tail(edt, code, ixStart, &saved))
                break;
            int force = QV_operator_name(edt, QV_OPERATOR_force);
            int converted = force && resolve_overloaded_operator(edt, frame, code, force, st->mark,
                                                                 code->cnt, attr, &kind, NULL, 0,
                                                                 0, NULL, 0);
            if (converted && kind == QV_EXPIS_addr && attr->varStars > 0) {
                emit_op(edt, code, QV_CODE_iload);
                kind = QV_EXPIS_val;
            }
            restore_code_tail(edt, code, &saved);
            if (converted)
                stepped = step_operand(edt, attr);
        }
        if (!stepped)
            QV_compile_err(2109, edt, 1, 0, 0, 0, QV_LINE_ERR);
        convert_index(edt, code, frame, &ix, &ik, ixStart);
        /* (a capturing lambda's objects hold their closures after the word) */
        int size = lambda_object_size(edt, attr);
        if (!size)
            size = (attr->varStars > 0 ||
                    ((attr->varState & QV_VSTATE_elementptr) && !(attr->varState & QV_VSTATE_function)))
                       ? 4 : attr->varBaseSize;
        int k = 0;
        if (ik == QV_EXPIS_const && code->cnt - ixStart == ICODE_SIZE &&
            last_instruction_is(code, ixStart, QV_CODE_ipush, &k)) {
            // A constant index: one offset.
            code->cnt = ixStart;
            unsigned int offset = (unsigned int)k * (unsigned int)size;
            if (offset != 0)
                emit_add_constant(edt, code, (int)offset);
        } else {
            if (size != 1)
                emit_scale(edt, code, size);
            emit_op(edt, code, QV_CODE_iadd);
        }
        kind = QV_EXPIS_addr;
        attr->exp_type = QV_EXPIS_addr;
        p = next_token(edt, tokens, p, end, &c);
        if (c == ']') {
            p = next_token(edt, tokens, p + 1, end, &c);
        } else {
            report_missing(edt, tokens, p, end, ']', 26);
            break;
        }
    }
    *pos = p;
    return kind;
}

/* ------------------------------------------------------------------------
 * Calls
 */
/* 1 when the function record is bound to a native-function row. */
static int is_native_function(QVPP *edt, int record)
{
    if (record <= 0 || record + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    unsigned int v = (unsigned int)GET_PARA_VALUE(edt, record);
    if (v == (unsigned int)QV_VAR_NOT_DEFINED || !(v & QV_FUNC_VALUE_BASE))
        return 0;
    unsigned int row = v & ~QV_FUNC_VALUE_BASE;
    return row >= (unsigned int)QV_INNER_BASE && row <= (unsigned int)QV_INNER_MAXV;
}

/* A function of a DLL import block: its value is the static slot that
 * GetProcAddress fills. */
static int is_imported_function(QVPP *edt, int record)
{
    if (record <= 0 || record + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    unsigned int v = (unsigned int)GET_PARA_VALUE(edt, record);
    return v != (unsigned int)QV_VAR_NOT_DEFINED && !(v & QV_FUNC_VALUE_BASE) && QV_is_value_global(v);
}

static int is_alloca_function(QVPP *edt, int record)
{
    if (record <= 0 || record + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    char name[16];
    int n = QV_compile_get_name_parapos(edt, record, name, (int)sizeof name, 0);
    return n == 7 && memcmp(name, "_alloca", 7) == 0;
}

/* 1 for the native "_setjmp": a longjmp back to its call restores ebx,
 * esi and edi as they were at the call, so a function that calls it keeps
 * its variables in memory, where the stores made after the call survive. */
static int is_setjmp_function(QVPP *edt, int record)
{
    if (!is_native_function(edt, record))
        return 0;
    char name[16];
    int n = QV_compile_get_name_parapos(edt, record, name, (int)sizeof name, 0);
    return n == 7 && memcmp(name, "_setjmp", 7) == 0;
}

/* Skips the argument list at p (its `(`) and returns the position after it. */
static int skip_argument_list(QVPP *edt, unsigned char *tokens, int p, int end)
{
    int q = skip_balanced_group(tokens, p, end);
    // Count the line breaks passed, as the token stream would.
    for (int i = p; i < q; i += op_token_size(tokens, i, end) > 0 ? op_token_size(tokens, i, end) : 1)
        if (tokens[i] == QV_HEAD_OA)
            edt->lineNo++;
    return q;
}

/* The address of the slot that receives a class result: a hidden argument
 * (attr is the call's value); its size, or 0 for any other result. */
static int pass_result_slot(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *attr,
                            int *argSize)
{
    /* A lambda object with captures comes back like a class object. */
    int lambdaSize = lambda_result_size(edt, attr);
    if (!lambdaSize &&
        !(attr->varType >= QV_VAR_struct && attr->varType <= QV_VAR_class && attr->varStars == 0 &&
          !(attr->varState & QV_VSTATE_elementptr)))
        return 0;
    int cls = lambdaSize ? 0 : attr_class_record(edt, attr);
    int structSize = lambdaSize ? lambdaSize : attr->varBaseSize;
    if (structSize <= 0 && cls)
        structSize = QV_get_SIZE_pos(edt, cls);
    /* The object being initialised receives the first such result only:
     * a later call of the same initialiser (an operand of an operator
     * function, say) must not write over it. */
    int slot;
    if (edt->new_var_pos && cls && edt->new_var_struct == cls) {
        slot = edt->new_var_pos - 1;
        edt->new_var_pos = 0;
    } else {
        slot = alloc_local_temp(edt, frame, structSize > 0 ? structSize : 4);
    }
    emit_var_address(edt, code, slot);
    if (QV_is_value_arg((unsigned int)slot))
        emit_op(edt, code, QV_CODE_iload);
    unsigned char argvar[3] = { QV_CODE_argvar, 0, QV_CODE_argvar };
    emit_code_bytes(edt, code, argvar, 3);
    *argSize += 4;
    attr->destroyVpos = slot;
    return structSize;
}

/* The call's value after the call instruction. */
static void finish_call_value(QVPP *edt, QV_VAR_ATTR *attr, int structSize)
{
    if (structSize > 0 && !edt->nowr_warn && !lambda_result_size(edt, attr))
        attr->varState |= QV_VSTATE_has_despos;
    attr->bakState = attr->varState;
    attr->varParapos = 0;
    if (attr->varState & REFERENCE_BITS)
        attr->varConst &= 1;
}

/* object(arguments) for a class object with operator(): the arguments,
 * the slot of a class result, then the object into the object register and
 * the call of the member function. p is the position of the `(`. */
static int call_function_operator(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                  int p, int end, int *frame, QV_VAR_ATTR *attr,
                                  OPERAND_STATE *st, int chain)
{
    int cost = 0, taken = 0;
    int f = resolve_overload(edt, tokens, (void *)(intptr_t)p, end, chain, '(', OVL_MODE_CALL,
                             &cost, attr, &taken, NULL, 0);
    CODE_SAVE object;
    if (!(f > 0 && f + VAR_BLANK_HEAD <= edt->qv_stable_cnt) || !save_code_tail(edt, code, st->mark, &object)) {
        *pos = skip_argument_list(edt, tokens, p, end);
        return attr->exp_type;
    }
    int cbCount = -1, cbIndex = 0, cbConvention = 0;
    unsigned char next = 0;
    int open = p;
    int argSize = compile_call_arguments(edt, tokens, &p, end, frame, code, f, &next, 0, &cbCount,
                                         &cbIndex, &cbConvention, NULL, 0);
    if (p <= open)
        p = skip_argument_list(edt, tokens, open, end);
    QV_compile_parapos_to_pattr(edt, f, attr);
    attr->varType = attr->varStars > 0 ? QV_VAR_address : attr->varBaseType;
    int structSize = pass_result_slot(edt, code, frame, attr, &argSize);
    restore_code_tail(edt, code, &object);
    emit_op(edt, code, QV_CODE_popecx);
    pass_this_argument(edt, f, code);
    SET_PARA_STATE(edt, f, QV_VSTATE_referenced);
    int kind = emit_call(edt, code, argSize, cbCount, cbIndex, cbConvention, attr, f, structSize);
    finish_call_value(edt, attr, structSize);
    take_member_result(edt, attr, f);
    *pos = p;
    return kind;
}

/* Whether the operand's code is only the push of the variable at position v
 * (not a load through a pointer, an element or a member of it). */
static int pushes_variable_itself(const QV_BUFFER *code, int mark, unsigned int v)
{
    int value = 0;
    if ((v & QV_ISVAR_MASK) == QV_ISVAR_ARG)
        return last_instruction_is(code, mark, QV_CODE_argpush, &value) && value == (int)(v & 0x0FFFFFFFu);
    if ((v & 0xE0000000u) == QV_ISVAR_LOCAL)
        return last_instruction_is(code, mark, QV_CODE_autopush, &value) && value == (int)(v & 0x1FFFFFFFu);
    return last_instruction_is(code, mark, QV_CODE_globalpush, &value) && value == (int)v;
}

/* A lambda-typed object about to be called, its address pushed: the
 * closure behind its function word goes to the object register, and the
 * address stays for the read of the function word. 0 for an object that
 * is no l-value. */
static int pass_lambda_object(QVPP *edt, QV_BUFFER *code, int *frame, const QV_VAR_ATTR *attr,
                              const OPERAND_STATE *st, int kind)
{
    if (kind != QV_EXPIS_addr)
        return 0;
    int object = attr->varParapos;
    unsigned int v = object > 0 && object + VAR_BLANK_HEAD <= edt->qv_stable_cnt
                         ? (unsigned int)GET_PARA_VALUE(edt, object) : QV_ISVAR_CLASS;
    if (!QV_is_value_class(v) && v != (unsigned int)QV_VAR_NOT_DEFINED &&
        pushes_variable_itself(code, st->mark, v)) {
        emit_var_address(edt, code, (int)v);
        emit_add_constant(edt, code, 4);
        emit_op(edt, code, QV_CODE_popecx);
        return 1;
    }
    // Reached through a pointer, a reference, an element or a member: the
    // address is computed once.
    int temp = spill_int_to_temp(edt, code, frame);
    emit_load_int_from_var(edt, code, temp);
    emit_add_constant(edt, code, 4);
    emit_op(edt, code, QV_CODE_popecx);
    emit_load_int_from_var(edt, code, temp);
    return 1;
}

static int compile_call(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                        int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int kind)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    if (edt->is_pre_compiling) {
        // f(x) in #if is 0.
        *pos = skip_argument_list(edt, tokens, p, end);
        code->cnt = st->mark;
        memset(attr, 0, sizeof *attr);
        attr->varType = attr->varBaseType = QV_VAR_int;
        attr->varBaseSize = 4;
        attr->exp_type = QV_EXPIS_const;
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        return QV_EXPIS_const;
    }
    int funcRecord = 0;
    int throughPointer = 0;
    if (attr->varState & QV_VSTATE_function) {
        funcRecord = attr->varParapos;
        if ((attr->varState & QV_VSTATE_lamb_func) && get_lambda_closure_size(edt, funcRecord) > 0) {
            // Called where it is written: the closure becomes the object,
            // built before the function push (a direct call), or after
            // the function's value that other code left.
            int pushed = last_instruction_is(code, st->mark, QV_CODE_funcpush, NULL);
            emit_lambda_closure(edt, code, frame, pushed ? code->cnt - ICODE_SIZE : -1, funcRecord,
                                -1, 0);
        }
        /* A lambda's value names the lambda; the call's value is of its
         * result type (a function type, a lambda object's type). */
        if ((attr->varState & QV_VSTATE_lamb_func) && funcRecord > 0 &&
            funcRecord + VAR_BLANK_HEAD <= edt->qv_stable_cnt)
            attr->varArypos = QV_var_head(edt, funcRecord)->funcRet;
        if (attr->varState & QV_VSTATE_delete)
            QV_compile_err(2280, edt, funcRecord, 7, 0, 0, QV_LINE_ERR);
        if (st->thisClass && !(attr->varState & QV_VSTATE_virtual) &&
            last_instruction_is(code, st->mark, QV_CODE_funcpush, NULL)) {
            // A member function named inside a member function: this of the
            // subobject that declares it goes to the object register.
            CODE_SAVE push;
            if (save_code_tail(edt, code, code->cnt - ICODE_SIZE, &push)) {
                if (!(attr->varState & QV_VSTATE_static)) {
                    emit_base_this_via(edt, code, st->thisVia, st->thisClass);
                    pass_this_argument(edt, funcRecord, code);
                }
                restore_code_tail(edt, code, &push);
            }
        }
        st->thisClass = 0;
        st->thisVia = 0;
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, attr, code);
    } else if (attr->varBaseType != QV_VAR_func) {
        if (attr->varType == QV_VAR_none) {
            // An undeclared name (reported): its arguments are passed over.
            *pos = skip_argument_list(edt, tokens, p, end);
            return kind;
        }
        if (attr->varType == QV_VAR_template) {
            *pos = skip_argument_list(edt, tokens, p, end);
            QV_compile_err(2893, edt, (intptr_t)attr, 3, 0, 0, QV_LINE_ERR);
            return kind;
        }
        int cls = attr_class_record(edt, attr);
        if (cls && attr->varStars == 0) {
            cls = complete_class_type(edt, cls);
            int name = QV_operator_name(edt, QV_OPERATOR_func);
            int holder = cls;
            int chain = name ? find_class_member(edt, &holder, name, 1, 1) : 0;
            if (chain)
                return call_function_operator(edt, code, tokens, pos, p, end, frame, attr, st,
                                              chain);
        }
        *pos = skip_argument_list(edt, tokens, p, end);
        QV_compile_err(2064, edt, (intptr_t)attr, 1, 0, 0, QV_LINE_ERR);
        return kind;
    } else {
        throughPointer = 1;
        if (get_lambda_object_closure_size(edt, attr) > 0 &&
            !pass_lambda_object(edt, code, frame, attr, st, kind)) {
            report_unsupported(edt, "lambda", 32);
            *pos = skip_argument_list(edt, tokens, p, end);
            return kind;
        }
        int member = (attr->varState & QV_VSTATE_elementptr) != 0;
        if ((attr->varStars > 1 && !member) || (member && attr->varStars > 0))
            QV_compile_err(2064, edt, (intptr_t)attr, 6, 0, 0, QV_LINE_ERR);
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, attr, code);
        funcRecord = attr->varArypos;
        unsigned int keep = attr->varState & QV_VSTATE_elementptr;
        if (funcRecord > 0 && funcRecord + VAR_BLANK_HEAD <= edt->qv_stable_cnt) {
            QV_compile_parapos_to_pattr(edt, funcRecord, attr);
            attr->varType = attr->varStars > 0 ? QV_VAR_address : attr->varBaseType;
        } else {
            attr->varType = attr->varBaseType = QV_VAR_int;
            attr->varStars = 0;
            attr->varBaseSize = 4;
        }
        attr->varState |= keep;
        if (keep && !(attr->varState & (QV_VSTATE_stdcall | QV_VSTATE_fastcall)))
            attr->varState |= QV_VSTATE_stdcall;
    }

    // The callee's code goes behind the arguments.
    CODE_SAVE callee;
    if (!save_code_tail(edt, code, st->mark, &callee)) {
        *pos = skip_argument_list(edt, tokens, p, end);
        return kind;
    }
    int cbCount = -1, cbIndex = 0, cbConvention = 0;
    unsigned char next = 0;
    int ep = edt->elementptr_flag;
    edt->elementptr_flag = 0;
    int open = p;
    /* In a VM build a function of a DLL import block and a pointer (an
     * address from GetProcAddress) may reach native code: their calls carry
     * the callback data too, which the runner ignores when it calls VM code. */
    int nativeCallee = is_native_function(edt, funcRecord) ||
                       (edt->vm_flag && (throughPointer || is_imported_function(edt, funcRecord)));
    int argSize = compile_call_arguments(edt, tokens, &p, end, frame, code, funcRecord, &next, nativeCallee,
                                         &cbCount, &cbIndex, &cbConvention, NULL, 0);
    edt->elementptr_flag = (unsigned char)ep;
    if (p <= open)
        p = skip_argument_list(edt, tokens, open, end);
    int structSize = pass_result_slot(edt, code, frame, attr, &argSize);
    restore_code_tail(edt, code, &callee);

    int isAlloca = 0;
    int callTarget = 0;
    if (last_instruction_is(code, st->mark, QV_CODE_funcpush, NULL)) {
        callTarget = -1;
        if (is_alloca_function(edt, funcRecord)) {
            QV_vm_set_int((unsigned char *)code->buf + code->cnt - ICODE_SIZE + 1, ALLOCA_TARGET);
            if (frame == NULL || edt->compiling_funcParapos == 0)
                QV_compile_err(1001, edt, (intptr_t)attr, 0, 0, 0, QV_LINE_ERR);
            else
                isAlloca = 1;
        }
    }
    kind = emit_call(edt, code, argSize, cbCount, cbIndex, cbConvention, attr, callTarget,
                     structSize);
    if (is_setjmp_function(edt, funcRecord))
        edt->no_optimize = 1;
    finish_call_value(edt, attr, structSize);
    take_member_result(edt, attr, funcRecord);
    if (isAlloca) {
        edt->no_optimize = 1;
        int temp = spill_int_to_temp(edt, code, frame);
        edt->the_alloca_vpos = code->cnt;
        edt->has_alloca_flag = 1;
        emit_var_address(edt, code, temp);
        kind = QV_EXPIS_addr;
    }
    *pos = p;
    return kind;
}

/* ------------------------------------------------------------------------
 * Functional construction T(args) of a class type
 */
/* 1 when a constructor of cls takes the argument list at open. */
static int constructor_fits(QVPP *edt, unsigned char *tokens, int open, int end, int cls)
{
    int holder = cls;
    int chain = find_class_member(edt, &holder, QV_KEYW_CONSTRUCTOR, 0, 1);
    if (chain <= 0)
        return 0;
    int nowr = edt->nowr_warn, errors = edt->lineErr;
    edt->nowr_warn = 2;
    int cost = 0;
    int ctor = resolve_overload(edt, tokens, (void *)(intptr_t)open, end, chain, '(', OVL_MODE_SILENT,
                                &cost, NULL, NULL, NULL, 0);
    edt->nowr_warn = nowr;
    edt->lineErr = errors;
    return ctor > 0;
}
/* Returns the result kind; *done stays set when the operand ends here
 * (kind unchanged when nothing applies). */
static int compile_class_construction(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                                      int end, int *frame, QV_VAR_ATTR *attr, int kind, int *done)
{
    unsigned char c;
    int open = peek_token(tokens, *pos, end, &c);
    *done = 1;
    int cls = attr_class_record(edt, attr);
    int braced = c == '{';
    if ((c != '(' && !braced) || !cls || attr->varStars != 0 ||
        QV_VAR_FIELD(edt, cls, VAR_FILEpos, int) == QV_CLASS_BEING)
        return kind;
    if (!braced) {
        // `T (*p)(...)` and `T (x)(...)` are declarators, not expressions.
        int declarator = match_pointer_declarator_group(edt, tokens, open, end, NULL);
        int after = declarator ? declarator : skip_balanced_group(tokens, open, end);
        peek_token(tokens, after, end, &c);
        if (declarator || c == '(' || c == '[')
            return kind;
    }
    if (frame == NULL || edt->DeepPos)
        return kind;
    cls = complete_class_type(edt, cls);
    if (QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0) {
        QV_compile_err(2079, edt, 0, cls, attr->varBaseType - QV_VAR_struct, cls, QV_LINE_ERR);
        *pos = skip_argument_list(edt, tokens, next_token(edt, tokens, *pos, end, &c), end);
        return QV_EXPIS_noval;
    }
    int size = QV_get_SIZE_pos(edt, cls);
    int slot;
    if (edt->new_var_pos && edt->new_var_struct == cls)
        slot = edt->new_var_pos - 1;
    else
        slot = alloc_local_temp(edt, frame, size > 0 ? size : 4);
    int p = next_token(edt, tokens, *pos, end, &c);
    // The temporary's record, for the constructor call.
    int temp = QV_compile_create_variable(edt, QV_KEYW_ClassVar, edt->lineNo, 0, 0);
    if (temp) {
        VAR_HEAD *h = QV_var_head(edt, temp);
        h->type = h->baseType = attr->varBaseType;
        h->size = size;
        h->structPos = cls;
        h->value = slot;
        check_abstract_class(edt, cls);
    }
    int explicitFlag = edt->explicit_flag;
    int nowr = edt->nowr_warn;
    edt->explicit_flag = 0;
    // Silent only while no constructor fits: a chosen one compiles its
    // arguments as usual (their temporaries get their destructor rows).
    // `T{...}` is read as a declaration's list is, with its diagnostics.
    if (!braced && !constructor_fits(edt, tokens, p, end, cls))
        edt->nowr_warn = 2;
    unsigned char next = 0;
    int q2 = p;
    int ctor = construct_object(edt, tokens, &q2, end, &next, code, slot, temp, frame, 0, 0);
    edt->explicit_flag = (unsigned char)explicitFlag;
    edt->nowr_warn = nowr;
    if (ctor) {
        p = q2;
    } else if (braced) {
        // refused with its diagnostic: the list is passed over
        p = q2 > p ? q2 : skip_balanced_group(tokens, p, end);
    } else {
        if (IS_PARA_STATE(edt, cls, QV_VSTATE_class_has_refvar))
            QV_compile_err(2512, edt, cls, 0, 6, 0, QV_LINE_ERR);
        p = next_token(edt, tokens, p + 1, end, &c);
        if (c == ')') {
            // T(): a zero-filled temporary.
            p++;
            if (QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) == 0)
                emit_object_zero_fill(edt, code, 0, size, slot, NULL, 0, 0);
        } else {
            QV_VAR_ATTR arg;
            memset(&arg, 0, sizeof arg);
            int start = code->cnt;
            int ak = compile_assign_expression(edt, code, tokens, &p, end, frame, &arg, &next, 0);
            p = next_token(edt, tokens, p, end, &c);
            if (c == ')')
                p++;
            else
                report_missing(edt, tokens, p, end, ')', 33);
            if (temp && temp + THIS_ITEM_LEN(edt, temp) == edt->qv_stable_cnt)
                edt->qv_stable_cnt = temp;
            if (ak != QV_EXPIS_noval && attr_class_record(edt, &arg) == cls && arg.varStars == 0) {
                // An argument of the class itself is the object.
                *attr = arg;
                *pos = p;
                return ak;
            }
            if (!(arg.varState & QV_VSTATE_npack) || ak != QV_EXPIS_noval) {
                code->cnt = start;
                QV_compile_err(2660, edt, cls, 1, 0, 33, QV_LINE_ERR);
            }
        }
    }
    if (temp && temp + THIS_ITEM_LEN(edt, temp) == edt->qv_stable_cnt)
        edt->qv_stable_cnt = temp;
    push_class_temporary(edt, code, attr, attr->varBaseType, cls, size, slot);
    *done = 0;
    *pos = p;
    return QV_EXPIS_addr;
}

int compile_braced_value(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                         int *frame, const QV_VAR_ATTR *type, QV_VAR_ATTR *attr)
{
    unsigned char c;
    int open = peek_token(tokens, *pos, end, &c);
    if (c != '{')
        return QV_EXPIS_noval;
    *attr = *type;
    attr->varType = QV_VAR_typedef;
    attr->varParapos = 0;
    attr->varState &= ~(QV_VSTATE_function | QV_VSTATE_valued | QV_VSTATE_refvar | QV_VSTATE_2refvar);
    if (attr->varStars == 0 && attr->varBaseType >= QV_VAR_struct && attr->varBaseType <= QV_VAR_class) {
        int done = 1, before = *pos;
        int kind = compile_class_construction(edt, code, tokens, pos, end, frame, attr, QV_EXPIS_addr,
                                              &done);
        return done || *pos <= before ? QV_EXPIS_noval : kind;
    }
    return compile_braced_scalar(edt, code, tokens, pos, open, end, frame, attr);
}

/* ------------------------------------------------------------------------
 * The loop
 */
int compile_postfix_operators(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                              int end, int *frame, QV_VAR_ATTR *attr, OPERAND_STATE *st, int kind)
{
    int p = *pos;
    for (;;) {
        unsigned char c;
        if (attr->varType == QV_VAR_typedef) {
            int done = 1;
            int before = p;
            kind = compile_class_construction(edt, code, tokens, &p, end, frame, attr, kind, &done);
            if (done || p <= before)
                break;
            continue;
        }
        if ((attr->varState & REFERENCE_BITS) && !(attr->varState & QV_VSTATE_function) &&
            !(attr->varStars == 1 && attr->varBaseType == QV_VAR_func) && attr->varStars > 0)
            dereference_one_level(edt, code, attr, &kind);
        int q = peek_token(tokens, p, end, &c);
        if (q >= end)
            break;
        int before = p;
        if (c == '[') {
            kind = compile_subscript(edt, code, tokens, &p, end, frame, attr, st, kind);
        } else if (c == '(') {
            kind = compile_call(edt, code, tokens, &p, end, frame, attr, st, kind);
        } else if ((c == '.' && !chars_at(tokens, q, end, '.', '*')) ||
                   (chars_at(tokens, q, end, '-', '>') && !(q + 2 < end && tokens[q + 2] == '*'))) {
            int stop = 0;
            p = next_token(edt, tokens, p, end, &c);
            kind = compile_member_access(edt, code, tokens, &p, end, frame, attr, st, kind, c == '-',
                                         &stop);
            if (stop)
                break;
        } else if (chars_at(tokens, q, end, '+', '+') || chars_at(tokens, q, end, '-', '-')) {
            p = next_token(edt, tokens, p, end, &c) + 2;
            unsigned char after;
            peek_token(tokens, p, end, &after);
            kind = apply_increment_step(edt, code, frame, attr, kind, st->mark, 1, c == '-', after);
        } else {
            break;
        }
        if (p <= before)
            break;
    }
    *pos = p;
    return kind;
}
