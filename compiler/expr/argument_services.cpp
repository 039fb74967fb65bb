/* argument_services.cpp - the services around argument lists: the slot
 * size of a parameter, reference binding, moving a value out of the way of
 * the object register, and the argument conversions of operator functions.
 *
 * Each works on one argument whose code stands at the end of the buffer
 * (or is handed in as a code piece) and leaves its converted value there.
 * A slot is a multiple of 4 bytes: 8 for int64, uint64 and double, a class
 * object its size rounded up, everything else 4.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/calls.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"

/* The first parameter record of a function or function-type record. */
static int first_parameter(QVPP *edt, int funcRecord)
{
    // An unusable record and one whose data is shorter than VAR_BLANK_HEAD both give 0, which the
    // callers take as "no parameter".
    if (!cv_record_ok(edt, funcRecord) || EXDATlen(edt, funcRecord) < VAR_BLANK_HEAD)
        return 0;
    return funcRecord + VAR_HEAD_SIZE;
}

// The return value is not the size: it is nonzero when the first parameter is a reference, and the
// size goes out through slotSize, which may be NULL. A function without parameters gives 0 for
// both.
int get_parameter_slot_size(QVPP *edt, int funcRecord, int *slotSize)
{
    int param = first_parameter(edt, funcRecord);
    if (!param) {
        if (slotSize)
            *slotSize = 0;
        return 0;
    }
    QV_VAR_ATTR a;
    QV_compile_parapos_to_pattr(edt, param, &a);
    if (slotSize)
        *slotSize = cv_slot_size(&a);
    return (int)(a.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar));
}

/* ------------------------------------------------------------------------
 * References
 */
int bind_reference_argument(QVPP *edt, int *frame, QV_VAR_ATTR *param, QV_VAR_ATTR *arg,
                            QV_BUFFER *code, int *kind, int isStatic)
{
    // Nothing is bound here: code, kind and attribute stay as they came, and 0 tells the caller
    // so.
    if (cv_function(arg) || (cv_funcptr(arg) && arg->varStars <= 1 && !cv_pointer(param)))
        return 0;
    // The callee may write through the reference, so a variable bound here counts as having a
    // value from now on.
    if (cv_record_ok(edt, arg->varParapos) && arg->varParentpos == 0)
        SET_PARA_STATE(edt, arg->varParapos, QV_VSTATE_valued);
    unsigned int refBit = cv_rref(param) ? QV_VSTATE_2refvar : QV_VSTATE_refvar;
    // A reference counts as one star more than the object it refers to: an int argument has 0
    // stars and an int& parameter 1, so 0 + 1 == 1 matches.
    int sameType = cv_fold_class(arg->varBaseType) == cv_fold_class(param->varBaseType) &&
                   arg->varStructpos == param->varStructpos && arg->varStars + 1 == param->varStars;
    // An l-value of a derived class for a reference to one of its bases. Both class positions must
    // be set before the base path is searched.
    int toBase = !sameType && *kind == QV_EXPIS_addr && arg->varStars + 1 == param->varStars &&
                 cv_is_class_kind(arg->varBaseType) && cv_is_class_kind(param->varBaseType) &&
                 arg->varStructpos > 0 && param->varStructpos > 0 &&
                 has_base_path(edt, arg->varStructpos, param->varStructpos, NULL);
    // For an r-value reference, only an l-value with a variable record binds directly; an l-value
    // without one is copied to a temporary below.
    if (*kind == QV_EXPIS_addr && sameType && (cv_lref(param) || arg->varParapos > 0)) {
        /* The object's address is the argument. */
        arg->varStars++;
    } else if (toBase) {
        /* The object's address; the caller moves it to the base subobject. */
        arg->varStars++;
    } else {
        // A non-const l-value reference gets no temporary. The 1 does not mean bound here:
        // attribute, kind and code are unchanged, and it is left to the caller's conversion check
        // to judge the pair.
        if (cv_lref(param) && param->varConst == 0 && arg->varParapos == 0)
            return 1;
        // The type referred to: one star and the reference bits come off. For const double& the
        // stars go from 1 to 0 and varType falls back to the base type, so the conversion aims at
        // a double and not at an address.
        QV_VAR_ATTR target = *param;
        target.varStars--;
        target.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (target.varStars == 0)
            target.varType = target.varBaseType;
        if (cv_array_value(&target) && *kind != QV_EXPIS_addr && arg->varType == QV_VAR_address) {
            /* A string literal for a reference to an array: the address of
             * its characters is the reference. */
            arg->varStructpos = target.varStructpos;
            // Only the attribute is rewritten to the array's type; the code already yields the
            // address.
            arg->varBaseType = target.varBaseType;
            arg->arr_num = target.arr_num;
            arg->varConst = target.varConst;
            arg->varArypos = target.varArypos;
            arg->varBaseSize = target.varBaseSize;
        } else {
            // The conversion below works on a value, so an l-value is loaded first.
            if (*kind == QV_EXPIS_addr) {
                load_lvalue(edt, arg, code);
                *kind = QV_EXPIS_val;
            }
            int temp;
            if (cv_class_value(&target)) {
                // The storage code leaves a value of its own on top of the argument; the pop
                // removes it so that the conversion finds the argument again.
                temp = allocate_object_storage(edt, frame, &target, code, isStatic);
                if (cv_room(edt, code, 8))
                    cv_put_op(code, QV_CODE_pop);
            } else {
                // A temporary takes at least 4 bytes: a char gets 4, a double 8.
                temp = alloc_local_temp(edt, frame, target.varBaseSize > 4 ? target.varBaseSize : 4);
            }
            *kind = emit_conversion(edt, arg, &target, code, frame, *kind, 0, QV_CONV_TYPE_CAST);
            // The address is emitted twice: first as the target of the store, whose result is
            // popped, then as the argument itself.
            emit_var_address(edt, code, temp);
            emit_typed_store(edt, code, &target, QV_OP_EQU);
            if (cv_room(edt, code, 8))
                cv_put_op(code, QV_CODE_pop);
            emit_var_address(edt, code, temp);
        }
        // Puts back the star taken off for the target, so the argument ends with the parameter's
        // own count: 1, 0, then 1 again for const int&.
        arg->varStars = (unsigned char)(target.varStars + 1);
    }
    // Both bits are cleared first so that an argument never carries the two reference kinds at
    // once.
    arg->varState = (arg->varState & ~(QV_VSTATE_refvar | QV_VSTATE_2refvar)) | refBit;
    arg->varType = QV_VAR_address;
    *kind = QV_EXPIS_val;
    arg->exp_type = QV_EXPIS_val;
    return 1;
}

/* ------------------------------------------------------------------------
 * The object register
 */
void spill_argument_to_temporary(QVPP *edt, int *frame, QV_BUFFER *code, QV_VAR_ATTR *arg,
                                 int *spill, int *starts, int *ends, int index)
{
    (void)starts;
    (void)ends;
    int bytes = cv_slot_size(arg);
    int temp = alloc_local_temp(edt, frame, bytes);
    emit_var_address(edt, code, temp);
    emit_typed_store(edt, code, arg, QV_OP_EQU);
    if (cv_room(edt, code, 8))
        cv_put_op(code, QV_CODE_pop);
    // The value is read back from the temporary, so the code still ends with the argument's value
    // while the temporary keeps a copy.
    emit_var_address(edt, code, temp);
    // Loading works on a copy of the attribute, so the caller's arg keeps its description.
    QV_VAR_ATTR value = *arg;
    load_lvalue(edt, &value, code);
    // The position is recorded only for an index within the table; the spill code is emitted
    // either way.
    if (spill && index >= 0 && index < QV_CALL_MAX_ARGS)
        spill[index] = temp;
}

/* ------------------------------------------------------------------------
 * Arguments of operator functions
 */
static void append_piece(QVPP *edt, QV_BUFFER *code, const unsigned char *piece, int len, int var)
{
    // A piece takes precedence over var: the variable's address is emitted only when piece is
    // NULL, and a piece of length 0 adds nothing.
    if (piece != NULL && len > 0) {
        if (cv_room(edt, code, len + 8)) {
            memcpy(cv_bytes(code) + code->cnt, piece, (size_t)len);
            code->cnt += len;
        }
    } else if (piece == NULL && var != 0) {
        emit_var_address(edt, code, var);
    }
}

// Builds a temporary of the parameter's class from an argument of another type and returns the
// constructor used. Every return of 0 comes before the first emitted instruction, so the caller
// then finds no added code and *tempPos at 0.
int pass_class_argument_by_value(QVPP *edt, int *frame, QV_BUFFER *code, int paramRecord,
                                 QV_VAR_ATTR *arg, const unsigned char *argCode, int argLen,
                                 int *tempPos)
{
    if (tempPos)
        *tempPos = 0;
    if (!cv_record_ok(edt, paramRecord))
        return 0;
    QV_VAR_ATTR param;
    QV_compile_parapos_to_pattr(edt, paramRecord, &param);
    if (!cv_class_based(&param) || cv_pointer(&param))
        return 0;
    // An object of the same or a derived class needs no converting constructor.
    if (cv_class_based(arg) && (arg->varStructpos == param.varStructpos ||
                                has_base_path(edt, arg->varStructpos, param.varStructpos, NULL)))
        return 0;
    int ctor = find_converting_constructor(edt, param.varStructpos, arg);
    if (!ctor)
        return 0;
    if (!cv_room(edt, code, 16))
        return 0;
    // Must precede the argument's code; the argvar after the conversion closes what this opens.
    cv_put_op(code, QV_CODE_argbin);
    append_piece(edt, code, argCode, argLen, 0);
    int kind = arg->exp_type;
    int ctorParam = first_parameter(edt, ctor);
    if (ctorParam) {
        QV_VAR_ATTR cp;
        QV_compile_parapos_to_pattr(edt, ctorParam, &cp);
        if (cv_ref(&cp)) {
            bind_reference_argument(edt, frame, &cp, arg, code, &kind, 0);
        } else {
            if (kind == QV_EXPIS_addr && !cv_function(arg)) {
                load_lvalue(edt, arg, code);
                kind = QV_EXPIS_val;
            }
            arg->exp_type = (unsigned char)kind;
            emit_conversion(edt, arg, &cp, code, frame, kind, 0, QV_CONV_TYPE_CAST);
        }
    }
    if (cv_room(edt, code, 8))
        cv_put_op_byte(code, QV_CODE_argvar, 0);
    int temp = alloc_local_temp(edt, frame, param.varBaseSize);
    if (tempPos)
        *tempPos = temp;
    // The object's address goes into the register last, directly before the call, because argument
    // code in between could overwrite it.
    emit_var_address(edt, code, temp);
    if (cv_room(edt, code, 8))
        cv_put_op(code, QV_CODE_popecx);
    int slot = 0;
    get_parameter_slot_size(edt, ctor, &slot);
    emit_call(edt, code, slot, -1, 0, 0, NULL, ctor, 0);
    return ctor;
}

// Returns 1 only after reporting an error, and *argKind is then left as it was. An unusable
// parameter record gives 0 with no code added.
int convert_argument(QVPP *edt, int *frame, QV_BUFFER *code, int paramRecord, QV_VAR_ATTR *arg,
                     int *argKind, const unsigned char *argCode, int argLen, int argVar,
                     int paramNumber)
{
    (void)paramNumber;
    if (!cv_record_ok(edt, paramRecord))
        return 0;
    // pieceStart is where the argument's own code begins, which the functions building a temporary
    // need; start is the end of that code and moves on when a temporary replaces the argument.
    int pieceStart = code->cnt;
    append_piece(edt, code, argCode, argLen, argVar);
    int start = code->cnt;
    QV_VAR_ATTR param;
    QV_compile_parapos_to_pattr(edt, paramRecord, &param);
    int kind = argKind ? *argKind : arg->exp_type;
    /* A class parameter from a value of another type: a temporary built by
     * a converting constructor. By value its bytes are the argument (a
     * class without a destructor only: the copy would be destroyed twice
     * otherwise). */
    if (convert_to_class_by_function(edt, frame, code, pieceStart, arg, &kind, &param, cv_ref(&param))) {
        start = code->cnt;
    } else if (cv_ref(&param)) {
        if (construct_reference_temporary(edt, frame, code, pieceStart, &param, arg, &kind))
            start = code->cnt;
    } else if (converts_by_constructor(edt, &param, arg)) {
        // The member search gets a copy because it takes the position by address; the construction
        // needs the parameter's own class.
        int c = param.varStructpos;
        if (c > 0 && find_class_member(edt, &c, QV_KEYW_DESTRUCTOR, 1, 1) <= 0 &&
            construct_class_temporary(edt, frame, code, pieceStart, param.varStructpos, arg, &kind, 0))
            start = code->cnt;
    }
    // Comes before the binding, which marks the address as a reference but does not move it to the
    // base subobject.
    if (cv_class_based(&param) && cv_class_based(arg) && (cv_pointer(&param) || cv_ref(&param)) &&
        arg->varStructpos != param.varStructpos)
        emit_base_pointer_adjust(edt, code, arg, &param, frame);
    /* A function-pointer parameter's reference bits are its result's. */
    if (cv_ref(&param) && !cv_funcptr(&param)) {
        // Taken after the base adjustment, so only code added by the binding itself counts in the
        // comparison below.
        int wasLvalue = kind == QV_EXPIS_addr, bindStart = code->cnt;
        bind_reference_argument(edt, frame, &param, arg, code, &kind, 0);
        /* Bound without code: the l-value itself is passed (as in the
         * argument lists of calls). */
        arg->exp_type = (unsigned char)(wasLvalue && code->cnt == bindStart ? QV_EXPIS_addr : kind);
    } else {
        // Functions and arrays are passed by their address, so they are not loaded.
        if (kind == QV_EXPIS_addr && !cv_function(arg) && !cv_array_value(arg)) {
            load_lvalue(edt, arg, code);
            kind = QV_EXPIS_val;
        }
        arg->exp_type = (unsigned char)kind;
    }
    int reason = check_parameter_conversion(edt, &param, arg, QV_PARAM_SILENT, code);
    // These two reasons are accepted as they stand; any other leads to a conversion operator of
    // the argument's class, if it has a usable one, and otherwise to the error.
    if (reason && reason != QV_PARAM_DIFFERS && reason != QV_PARAM_CONST_ONLY) {
        if (cv_class_value(arg) &&
            resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                        start, code->cnt, arg, &kind, NULL, 0, param.varStructpos,
                                        NULL, 0)) {
            if (argKind)
                *argKind = kind;
            return 0;
        }
        // The reason travels in the upper 16 bits with 1 in the lower: reason 3 gives 196609.
        QV_compile_err(2664, edt, (intptr_t)arg, (intptr_t)&param, arg->varParapos,
                       1 + reason * 65536, QV_LINE_ERR);
        return 1;
    }
    if (argKind)
        *argKind = kind;
    return 0;
}
