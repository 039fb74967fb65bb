/* arith_conversion.cpp - the operand conversions of binary operators: the
 * common kind of two operands, the reason why they cannot be combined, and
 * pointer arithmetic.
 *
 * Both operands' code is in the buffer (left up to leftEnd, right from there
 * to the end); the functions convert them to their common kind, append the
 * operator's instruction and write the result type into L. A failure is a
 * diagnostic (report_conversion_error with the operator as its context),
 * never a stop: L still receives a type so that later operators see one.
 * The reason of the last check stays in has_g_err. Diagnostics name the
 * operands as they were, so they are reported from copies taken before L
 * is changed.
 */
#include "compiler/expr/levels.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/const_fold.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/declarator.h"
#include "compiler/class/class.h"

/* ------------------------------------------------------------------------
 * Shared helpers
 */
static int record_ok(const QVPP *edt, int pos)
{
    // Position 0 stands for no record, and the whole fixed head has to lie inside the table before
    // any of its fields is read through QV_VAR_FIELD.
    return pos > 0 && edt->qv_sTable != NULL && pos + VAR_HEAD_SIZE <= edt->qv_stable_cnt;
}

int canonical_class(QVPP *edt, int record)
{
    // At most two links are followed, so records that point at each other cannot loop forever. A
    // link that is not positive, points to itself or leads outside the table ends the walk early,
    // and a position that is no valid record comes back unchanged.
    for (int i = 0; i < 2 && record_ok(edt, record); i++) {
        int next = QV_VAR_FIELD(edt, record, VAR_STRUCTpos, int);
        if (next <= 0 || next == record || !record_ok(edt, next))
            break;
        record = next;
    }
    return record;
}

static int same_class(QVPP *edt, const QV_VAR_ATTR *a, const QV_VAR_ATTR *b)
{
    // Both sides are reduced to the record their links lead to, so two records of one class
    // compare equal. Two operands that both carry position 0 also compare equal, so callers test
    // for a class kind first.
    return canonical_class(edt, a->varStructpos) == canonical_class(edt, b->varStructpos);
}

/* One class derives from the other (or they are the same). */
static int related_classes(QVPP *edt, const QV_VAR_ATTR *a, const QV_VAR_ATTR *b)
{
    int ca = canonical_class(edt, a->varStructpos), cb = canonical_class(edt, b->varStructpos);
    // The base path is searched in both directions, so the answer does not depend on which operand
    // is the derived one.
    return ca == cb || has_base_path(edt, ca, cb, NULL) || has_base_path(edt, cb, ca, NULL);
}

// Returns the number of bytes by which one step moves the pointer or array value a. Additive
// operators multiply an offset by it and pointer subtraction divides by it.
int pointer_element_size(QVPP *edt, QV_VAR_ATTR *a)
{
    QV_VAR_ATTR p = *a;
    // An array value is measured as a pointer to its first element. If that element is an array
    // itself, the base type stays QV_VAR_array and the size comes from the array's record further
    // down.
    if (lv_is_array_value(&p) && p.varStars == 0) {
        make_subarray_type(edt, a, a->varArypos, &p, 1);
        p.varStars++;
        p.varType = QV_VAR_address;
    }
    if (p.varStars == 2 && p.varBaseType == QV_VAR_func) {
        /* a pointer to capturing lambda objects */
        QV_VAR_ATTR object = p;
        object.varStars = 1;
        object.varState &= ~(QV_VSTATE_function | QV_VSTATE_refvar | QV_VSTATE_2refvar);
        int size = lambda_object_size(edt, &object);
        // A size of 0 means that there is no lambda object to step over, and the operand falls
        // through to the ordinary pointer size.
        if (size)
            return size;
    }
    // What is stepped over here is itself a pointer, and pointers take 4 bytes on this target: an
    // int ** moves by 4 whatever int measures.
    if (p.varStars >= 2 || p.varBaseType == QV_VAR_func)
        return 4;
    if (lv_is_member_pointer(&p) && !lv_is_function(&p))
        return 4;
    if (p.varBaseType == QV_VAR_array && record_ok(edt, p.varArypos))
        return QV_VAR_FIELD(edt, p.varArypos, VAR_SIZEpos, int);
    return p.varBaseSize;
}

// This relies on the order of the kind constants: no kind up to QV_VAR_float may be anything but
// arithmetic, since set_result_kind wipes the pointer and class details for all of them.
static int is_arith_kind(int kind) { return kind <= QV_VAR_float; }
static int is_narrow_or_64(int kind)
{
    return kind <= QV_VAR_ushort || kind == QV_VAR_int64 || kind == QV_VAR_uint64;
}

/* L after an arithmetic operation: a plain value of the kind (no symbol,
 * no state); a pointer result keeps its type. */
static void set_result_kind(QV_VAR_ATTR *L, int kind)
{
    // For a kind beyond the arithmetic ones only these three fields change, so a pointer result
    // keeps its stars, base type and class.
    L->varType = (unsigned char)kind;
    L->varParapos = 0;
    L->exp_type = 0;
    if (is_arith_kind(kind)) {
        L->varBaseType = (unsigned char)kind;
        L->varStars = 0;
        L->arr_num = 0;
        L->varConst = 0;
        L->varfStars = 0;
        L->varState = 0;
        L->varBaseSize = const_kind_size(kind);
        if (L->varStructpos < 0)
            L->varStructpos = 0;
    }
}

static void report(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int context, int errNo, int reason)
{
    // The reason is stored even when there is no error, so a 0 replaces what an earlier check
    // left. With nowr_warn at 2 the message is held back, but the callers still return their error
    // number.
    edt->has_g_err = reason;
    if (errNo != 0 && edt->nowr_warn != 2)
        report_conversion_error(edt, T, S, context, errNo);
}

/* The common kind of two operands; *reason receives 8001 for a nullptr value
 * against an arithmetic operand that is not a null constant. */
static int common_kind(QV_VAR_ATTR *L, QV_VAR_ATTR *R, int op, int conditional, int *reason)
{
    int lk = lv_value_kind(L), rk = lv_value_kind(R);
    *reason = 0;
    // A shift takes its type from the left operand alone: a char shifted by an int64 gives int,
    // and a uint shifted by an int gives uint.
    if (!conditional && (op == QV_OP_SHL || op == QV_OP_SHR))
        return lk == QV_VAR_uint || lk == QV_VAR_int64 || lk == QV_VAR_uint64 ? lk : QV_VAR_int;
    if (lv_is_pointer(L) || lv_is_array_value(L))
        return QV_VAR_address;
    if (lv_is_pointer(R) || lv_is_array_value(R)) {
        // L is already changed here, before any check has run, so the callers take their copies
        // for the diagnostics ahead of this call.
        if (lv_is_nullptr_value(L))
            L->varStructpos = 0;
        return QV_VAR_address;
    }
    // This reason is provisional: the kind is still worked out below, and the callers may replace
    // the reason or let it stand.
    if ((lv_is_nullptr_value(L) && !lv_is_null_constant(R)) ||
        (lv_is_nullptr_value(R) && !lv_is_null_constant(L)))
        *reason = 8001;
    // Equal kinds stay as they are only for the conditional operator: two char operands give char
    // there, while char + char runs on to the end and gives int.
    if (conditional && lk == rk)
        return lk;
    // The order of these tests is the ranking of the types. An int64 with a uint stops at int64,
    // an int with a uint gives uint, and two narrow operands reach the final int.
    if (lk == QV_VAR_double || rk == QV_VAR_double) return QV_VAR_double;
    if (lk == QV_VAR_float || rk == QV_VAR_float) return QV_VAR_float;
    if (lk == QV_VAR_uint64 || rk == QV_VAR_uint64) return QV_VAR_uint64;
    if (lk == QV_VAR_int64 || rk == QV_VAR_int64) return QV_VAR_int64;
    if (lk == QV_VAR_uint || rk == QV_VAR_uint) return QV_VAR_uint;
    // Only the left kind is tested, so an int on the left with a class on the right yields int.
    // The callers detect the class operand themselves from the operand types.
    if (lv_is_class_kind(lk)) return lk;
    if (lk == QV_VAR_void) return QV_VAR_void;
    return QV_VAR_int;
}

/* Function type of a function operand (its pointer type), 0 when none. */
static int function_type(QVPP *edt, QV_VAR_ATTR *a)
{
    QV_VAR_ATTR t = *a;
    // The result serves as an identity: callers compare two of them, and different numbers mean
    // different function types.
    return make_derived_type(edt, &t, 0, 0);
}

static int null_like(const QV_VAR_ATTR *a)
{
    // These are the operands that may stand beside a function without reason 2917 or 2918.
    return lv_is_null_constant(a) || lv_is_nullptr_value(a) || lv_is_void_pointer(a);
}

static void plain_int(QV_VAR_ATTR *L);

/* ------------------------------------------------------------------------
 * usual_arithmetic_conversion
 */
int usual_arithmetic_conversion(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L,
                                QV_VAR_ATTR *R, int leftKind, int rightKind, int op)
{
    QV_VAR_ATTR L0 = *L, R0 = *R;
    int reason;
    int kind = common_kind(L, R, op, 0, &reason);
    check_binary_operands(edt, L, R, op);
    // Without a buffer only the types are worked out and the diagnostics given; leftEnd is then
    // not used, and compile_assignment passes -1 for it.
    if (code != NULL) {
        // The operands of a shift are not brought to one common kind. The count is made an int,
        // and a left operand narrower than int is widened on its own.
        if (op == QV_OP_SHL || op == QV_OP_SHR) {
            int rk = lv_value_kind(R), lk = lv_value_kind(L);
            if (rk <= QV_VAR_ushort || rk == QV_VAR_int64 || rk == QV_VAR_uint64)
                narrow_constant_to_int(code, R, rightKind);
            if (lk <= QV_VAR_ushort && lv_reserve(edt, code, 4)) {
                unsigned char v2v[4];
                // The left operand is a constant whose push ends exactly at leftEnd, so its value
                // is refitted to its own kind inside that push and no conversion instruction is
                // needed.
                if (leftKind == QV_EXPIS_const && lv_push_ends_at(code, leftEnd, QV_CODE_ipush)) {
                    QV_CONST c;
                    memset(&c, 0, sizeof c);
                    c.kind = lk;
                    c.bits = const_fit((unsigned int)lv_ipush_value(code, leftEnd), lk);
                    lv_set_ipush_value(code, leftEnd, (int)(unsigned int)c.bits);
                } else {
                    lv_make_var2var(v2v, lk, QV_VAR_int);
                    // The conversion goes between the two operands and moves the right one up by 4
                    // bytes. From here on leftEnd no longer marks the boundary, and nothing below
                    // uses it.
                    lv_insert(edt, code, leftEnd, v2v, 4);
                }
            }
        } else {
            emit_scalar_conversion(edt, code, leftEnd, NULL, L, R, leftKind, rightKind, kind);
        }
    }
    int bothFunctions = lv_is_function(L) && lv_is_function(R);
    // The order of this chain matters: functions and function pointers are settled first, because
    // the later branches compare only stars and base types and would miss a difference in
    // signature.
    if (bothFunctions && function_type(edt, L) != function_type(edt, R)) {
        reason = 1904;
    } else if (lv_is_function_pointer(L)) {
        check_function_pointer_conversion(edt, L, R, &reason, 0);
    } else if (lv_is_function_pointer(R)) {
        check_function_pointer_conversion(edt, R, L, &reason, 0);
    } else if (lv_is_function(L) && !lv_is_function(R)) {
        if (!null_like(R))
            reason = 2917;
    } else if (lv_is_function(R) && !lv_is_function(L)) {
        if (!null_like(L))
            reason = 2918;
    } else if (L->varStars == R->varStars && !lv_is_array_value(L) && !lv_is_array_value(R)) {
        int equality = op == QV_OP_TWO_EQU || op == QV_OP_NOT_EQU;
        if (L->varStars > 0) {
            // A void pointer on either side is accepted against any pointer of the same depth.
            if (L->varBaseType != QV_VAR_void && R->varBaseType != QV_VAR_void) {
                // Different base types give 1209 unless both are classes. For classes, == and !=
                // accept related ones, so Derived * == Base * passes, while Derived * < Base *
                // gets 1219 because the other operators want the same class.
                if (L->varBaseType != R->varBaseType && !(lv_is_class_kind(L->varBaseType) &&
                                                          lv_is_class_kind(R->varBaseType)))
                    reason = 1209;
                else if (lv_is_class_kind(L->varBaseType) && !same_class(edt, L, R))
                    reason = equality ? (related_classes(edt, L, R) ? 0 : 1229) : 1219;
            }
        } else if (lv_is_class_kind(L->varType) || lv_is_class_kind(R->varType)) {
            // Class values pass only under == or != and with the same class on both sides; every
            // other mix with a class value ends in the 2203 handling below.
            if (!(equality && lv_is_class_kind(L->varType) && lv_is_class_kind(R->varType) &&
                  same_class(edt, L, R)))
                reason = 2203;
        }
    } else {
        // The depths differ or an array takes part. With an int * p, p == 0 is accepted through
        // the null constant, while p == 5 gets 2050 and so error 2440.
        int loose = lv_is_nullptr_value(L) || lv_is_nullptr_value(R) || lv_is_null_constant(L) ||
                    lv_is_null_constant(R) || lv_is_array_value(L) || lv_is_array_value(R);
        reason = loose ? 0 : 2050;
    }
    // This has to be read before set_result_kind, which overwrites the type of L.
    int wasPointer = lv_is_pointer(L) || lv_is_pointer(R);
    set_result_kind(L, kind);
    if (code != NULL)
        emit_binary_opcode(edt, code, L, R, op);
    int err = 0;
    // The comparison operators must stay contiguous from QV_OP_LT to QV_OP_NOT_EQU. Their result
    // is an int whatever the operands were, but L is reset to it only when the operands were
    // accepted.
    if (op >= QV_OP_LT && op <= QV_OP_NOT_EQU) {
        if (reason == 0) {
            L->varType = L->varBaseType = QV_VAR_int;
            L->varStars = 0;
            L->arr_num = 0;
            L->varConst = 0;
            L->varfStars = 0;
            L->tempMac = 0;
            L->varState = 0;
            L->constStr = 0;
            L->exp_type = 0;
            L->exState = 0;
            L->varBaseSize = 4;
        }
    } else if (wasPointer) {
        // Any operator other than a comparison is refused for a pointer here, as in p * 2, and
        // this reason replaces whatever the checks above found.
        reason = 1967;
        err = 2296;
        /* What follows sees an int, not the pointer. */
        L->varType = L->varBaseType = QV_VAR_int;
        L->varStars = 0;
        L->varStructpos = 0;
        L->varState = 0;
        L->varBaseSize = 4;
    }
    if (err == 0 && reason == 2203) {
        /* A class operand that no operator function took: named once, and
         * the value goes on as an int so that nothing follows from it. */
        err = 2676;
        plain_int(L);
        // The last operand passed is the one of class type: the left one if it is a class,
        // otherwise the right one.
        report(edt, &L0, lv_is_class_kind(L0.varType) ? &L0 : &R0, op, err, reason);
        return err;
    }
    if (err == 0 && reason != 0)
        err = 2440;
    // The call is made without an error too, so that has_g_err is set back to 0.
    report(edt, &L0, &R0, op, err, reason);
    return err;
}

/* ------------------------------------------------------------------------
 * Pointer arithmetic
 */

/* Array value -> pointer to its first element. */
static void decay_array(QVPP *edt, QV_VAR_ATTR *a)
{
    // Whatever is not a plain array value is left alone, so callers may pass any operand.
    if (!lv_is_array_value(a) || a->varStars != 0)
        return;
    // The element type is built in a copy because a is still read while the copy is filled.
    QV_VAR_ATTR e = *a;
    make_subarray_type(edt, a, a->varArypos, &e, 1);
    e.varStars++;
    e.varType = QV_VAR_address;
    *a = e;
}

/* The right operand (an integer added to a pointer) becomes an int scaled
 * by the element size. */
static void scale_right(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *R, int rightKind, int size)
{
    if (code == NULL)
        return;
    // The multiplication below is the int one, so narrow and 64-bit offsets have to become int
    // first.
    if (is_narrow_or_64(lv_value_kind(R)))
        narrow_constant_to_int(code, R, rightKind);
    // A constant offset is scaled at once: p + 3 with 4-byte elements turns the pushed 3 into 12.
    // The unsigned product wraps where a signed one would be undefined on overflow.
    if (lv_ends_with(code, QV_CODE_ipush)) {
        int v = lv_ipush_value(code, code->cnt);
        lv_set_ipush_value(code, code->cnt, (int)((unsigned int)v * (unsigned int)size));
    } else if (size > 1) {
        // Elements of one byte need no multiplication, so a char * offset adds no code here.
        lv_op_int(edt, code, QV_CODE_ipush, size);
        lv_op(edt, code, QV_CODE_imul);
    }
}

/* The error of offsetting the pointer P by a value of kind k (a floating
 * or class value, or P a void pointer, whose reason is voidReason), with
 * its reason in *reason; 0 when the offset can be scaled. */
static int offset_error(const QV_VAR_ATTR *P, int k, int voidReason, int *reason)
{
    // The kind of the offset is tested before the pointer, so a void pointer plus 1.5 reports 2111
    // and not 2036. When 0 is returned, *reason is untouched and an earlier finding of the caller
    // survives.
    if (k == QV_VAR_double || k == QV_VAR_float) {
        *reason = 2015;
        return 2111;
    }
    if (lv_is_class_kind(k)) {
        *reason = 2016;
        return 2677;
    }
    if (lv_is_void_pointer(P)) {
        *reason = voidReason;
        return 2036;
    }
    return 0;
}

static void plain_int(QV_VAR_ATTR *L)
{
    // Unlike set_result_kind, this also drops the class, parent and array positions, so nothing of
    // the former operand's type is left for later operators to find.
    L->varParapos = 0;
    L->varStructpos = 0;
    L->varParentpos = 0;
    L->varType = L->varBaseType = QV_VAR_int;
    L->varStars = 0;
    L->arr_num = 0;
    L->varConst = 0;
    L->varfStars = 0;
    L->tempMac = 0;
    L->varState = 0;
    L->constStr = 0;
    L->exp_type = 0;
    L->exState = 0;
    L->varArypos = 0;
    L->varBaseSize = 4;
}

// Handles + and - in two stages: the operand types are checked first, giving a preliminary error,
// then the pointer cases scale the integer side by the element size or replace that error with a
// more exact one. Returns the error number or 0. With a null code only types and diagnostics are
// produced.
int check_additive_operands(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L,
                            QV_VAR_ATTR *R, int leftKind, int rightKind, int op)
{
    QV_VAR_ATTR L0 = *L, R0 = *R;
    int reason;
    int kind = common_kind(L, R, op, 0, &reason);
    check_binary_operands(edt, L, R, op);
    if (code != NULL)
        emit_scalar_conversion(edt, code, leftEnd, NULL, L, R, leftKind, rightKind, kind);
    // A function or a single-level function pointer has no element to step over. A pointer to a
    // function pointer has more stars and is handled like other pointers.
    if ((lv_is_function_pointer(L) && L->varStars <= 1) || lv_is_function(L) ||
        (lv_is_function_pointer(R) && R->varStars <= 1) || lv_is_function(R)) {
        reason = 2927;
    } else if (L->varStars != R->varStars || lv_is_array_value(L) || lv_is_array_value(R)) {
        /* the provisional reason */
    } else if (L->varStars > 0) {
        if (L->varBaseType != QV_VAR_void && R->varBaseType != QV_VAR_void) {
            if (L->varBaseType != R->varBaseType && !(lv_is_class_kind(L->varBaseType) &&
                                                      lv_is_class_kind(R->varBaseType)))
                reason = 1209;
            else if (lv_is_class_kind(L->varBaseType) && !same_class(edt, L, R))
                reason = 1219;
        }
    } else if (lv_is_class_kind(L->varType) || lv_is_class_kind(R->varType)) {
        reason = 2202;
    }
    // This error is preliminary. The pointer branches below may replace it; where they leave it,
    // it keeps the final instruction from being written.
    int err = reason ? 2440 : 0;
    if (reason == 2202) {
        /* A class operand that no operator function took (see above). */
        plain_int(L);
        report(edt, &L0, lv_is_class_kind(L0.varType) ? &L0 : &R0, op, 2676, reason);
        return 2676;
    }
    // Array values count as pointers here, so both a + 1 and 1 + a are scaled.
    int lPtr = lv_is_pointer(L) || lv_is_array_value(L);
    int rPtr = lv_is_pointer(R) || lv_is_array_value(R);
    // Both kinds are taken now because L may be overwritten by R or made an int further down.
    int rk = lv_value_kind(R), lk = lv_value_kind(L);
    int done = 0;   /* the instruction is already written */
    QV_VAR_ATTR *T = &L0, *S = &R0;    /* what the diagnostic names */
    if (op == QV_OP_SUB) {
        if (lPtr && rPtr) {
            // Both sides are decayed first, so an array minus a pointer to its element type
            // compares like two pointers.
            decay_array(edt, L);
            decay_array(edt, R);
            int differ = L->varStars != R->varStars ||
                         (L->varBaseType != R->varBaseType && R->varBaseType != QV_VAR_void) ||
                         ((R->varBaseType == QV_VAR_func || R->varBaseType == QV_VAR_array) &&
                          L->varArypos != R->varArypos) ||
                         (lv_is_class_kind(L->varBaseType) && !same_class(edt, L, R));
            if (differ) {
                err = 2040;
                reason = 2022;
            } else if (lv_is_void_pointer(L)) {
                err = 2036;
                reason = 2019;
            } else {
                // The byte distance is divided by the element size: two int pointers 12 bytes
                // apart give 12 / 4 = 3. With one-byte elements the difference is already the
                // result.
                int size = pointer_element_size(edt, L);
                if (code != NULL) {
                    lv_op(edt, code, QV_CODE_isub);
                    if (size > 1) {
                        lv_op_int(edt, code, QV_CODE_ipush, size);
                        lv_op(edt, code, QV_CODE_idiv);
                    }
                }
                plain_int(L);
                // The subtraction is already in the buffer, so the common ending must not append a
                // second one.
                done = 1;
            }
        } else if (lPtr) {
            int e = offset_error(L, rk, 1981, &reason);
            if (e)
                err = e;
            else
                scale_right(edt, code, R, rightKind, pointer_element_size(edt, L));
        } else if (rPtr) {
            // An integer minus a pointer has no meaning, although the integer plus the pointer
            // does.
            err = 2113;
            reason = 1980;
        }
    } else {
        if (lPtr) {
            if (rPtr) {
                err = 2110;
                reason = 2014;
            } else {
                int e = offset_error(L, rk, 2017, &reason);
                if (e)
                    err = e;
                else
                    scale_right(edt, code, R, rightKind, pointer_element_size(edt, L));
            }
        } else if (rPtr) {
            if (lk == QV_VAR_double || lk == QV_VAR_float) {
                /* A floating left operand cannot be scaled: the same error
                 * as for a floating right operand; the result is taken as
                 * the pointer. */
                err = 2111;
                reason = 2015;
                *L = *R;
            } else if (lv_is_class_kind(lk)) {
                err = 2677;
                reason = 2016;
                // The class operand is named in this place for both orders; with the pointer on
                // the left it is already the right operand.
                S = &L0;
                *L = *R;
            } else if (lv_is_void_pointer(R)) {
                err = 2036;
                reason = 2017;
                T = &R0;
            } else {
                int size = pointer_element_size(edt, R);
                if (code != NULL) {
                    // The integer lies below the pointer on the stack, so it is scaled at the end
                    // of its own code, before the pointer's code. In 3 + p with 4-byte elements
                    // the 3 becomes 12 first, and the addition follows at the very end.
                    int at = leftEnd;
                    // The conversion is left out when the left code ends in QV_CODE_globalpush.
                    // The test at > 0 keeps the look back inside the buffer.
                    if (is_narrow_or_64(lk) &&
                        !(at > 0 && (unsigned char)code->buf[at - 1] == QV_CODE_globalpush)) {
                        unsigned char v2v[4];
                        lv_make_var2var(v2v, lk, QV_VAR_int);
                        // The insertion point moves behind the conversion, so the multiplication
                        // works on the int and not on the unconverted value.
                        if (lv_insert(edt, code, at, v2v, 4))
                            at += 4;
                    }
                    if (size >= 2) {
                        unsigned char scale[7];
                        // The push fills the first six bytes and the multiplication the seventh,
                        // so both go in with one insertion.
                        lv_make_ipush(scale, size);
                        scale[6] = QV_CODE_imul;
                        lv_insert(edt, code, at, scale, 7);
                    }
                }
                *L = *R;
            }
        }
    }
    // After an error no instruction is added. Otherwise an array on the left becomes a pointer
    // here, so a + 1 has the type of a pointer to the element.
    if (err == 0 && !done) {
        decay_array(edt, L);
        set_result_kind(L, lv_is_pointer(L) ? QV_VAR_address : kind);
        if (code != NULL)
            emit_binary_opcode(edt, code, L, R, op);
    }
    report(edt, T, S, op, err, reason);
    return err;
}

/* ------------------------------------------------------------------------
 * The conditional operator
 */
int conditional_result_type(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L,
                            QV_VAR_ATTR *R, int leftKind, int rightKind, int *adjust)
{
    QV_VAR_ATTR L0 = *L, R0 = *R;
    int reason;
    /* an array operand meets the other as a pointer to its first element */
    decay_array(edt, L);
    decay_array(edt, R);
    // The flag 1 keeps two operands of one kind in that kind: two char branches give char, whereas
    // a char and a double meet as double.
    int kind = common_kind(L, R, QV_OP_ASK, 1, &reason);
    if (L->varType == QV_VAR_typedef)
        QV_compile_err(2513, edt, L->varParapos, QV_OP_ASK, 0, 0, QV_LINE_ERR);
    else if (R->varType == QV_VAR_typedef)
        QV_compile_err(2513, edt, R->varParapos, QV_OP_ASK, 0, 0, QV_LINE_ERR);
    if (code != NULL && leftEnd >= 0)
        emit_scalar_conversion(edt, code, leftEnd, adjust, L, R, leftKind, rightKind, kind);
    // With the null constant on the left, as in c ? 0 : p, the result takes the pointer's type,
    // and the depth comparison below then sees two equal depths.
    if (lv_is_pointer(R) && lv_is_null_constant(L))
        *L = *R;
    if (lv_is_function(L) && lv_is_function(R)) {
        /* two functions of one type meet as that type */
        reason = function_type(edt, L) != function_type(edt, R) ? 1904 : 0;
    } else if (lv_is_function_pointer(L)) {
        check_function_pointer_conversion(edt, L, R, &reason, 0);
    } else if (lv_is_function_pointer(R)) {
        check_function_pointer_conversion(edt, R, L, &reason, 0);
    } else if (lv_is_function(L) && !lv_is_function(R)) {
        if (!null_like(R))
            reason = 2917;
    } else if (lv_is_function(R) && !lv_is_function(L)) {
        if (!null_like(L))
            reason = 2918;
    } else if (L->varStars != R->varStars || lv_is_array_value(L) || lv_is_array_value(R)) {
        int loose = lv_is_nullptr_value(L) || lv_is_nullptr_value(R) || lv_is_null_constant(L) ||
                    lv_is_null_constant(R) || lv_is_array_value(L) || lv_is_array_value(R);
        reason = loose ? 0 : 2050;
    } else if (L->varStars == 0) {
        // Two class values pass when one class derives from the other; a class beside a non-class
        // value gets 2201.
        if ((lv_is_class_kind(L->varType) || lv_is_class_kind(R->varType)) &&
            !(lv_is_class_kind(L->varType) && lv_is_class_kind(R->varType) &&
              related_classes(edt, L, R)))
            reason = 2201;
    } else if (L->varBaseType == QV_VAR_void || R->varBaseType == QV_VAR_void) {
        reason = 0;
    } else if (L->varBaseType != R->varBaseType &&
               !(lv_is_class_kind(L->varBaseType) && lv_is_class_kind(R->varBaseType))) {
        reason = 1209;
    } else if (lv_is_class_kind(L->varBaseType) && !related_classes(edt, L, R)) {
        // Related classes are enough here, while pointer subtraction asks for the same class.
        reason = 1229;
    }
    // A function operand keeps its function type; writing the kind over it would lose what the
    // result refers to.
    if (!lv_is_function(L)) {
        L->varType = (unsigned char)kind;
        // The base type and size must follow the common kind: a char branch beside a double one
        // leaves L with the base type and size of a double.
        if (is_arith_kind(kind)) {
            L->varBaseType = (unsigned char)kind;
            L->varBaseSize = const_kind_size(kind);
        }
    }
    report(edt, &L0, &R0, QV_OP_ASK, reason ? 2440 : 0, reason);
    return reason ? 2440 : 0;
}

/* ------------------------------------------------------------------------
 * The right side of a compound assignment
 */
void check_compound_additive_operands(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *L, QV_VAR_ATTR *R,
                                      int leftKind, int op)
{
    // The target must be an lvalue. Functions are let through because compile_assignment reports
    // them itself after the store.
    if (leftKind != QV_EXPIS_addr && !lv_is_function_pointer(L) && !lv_is_function(L)) {
        report(edt, L, R, op, 2106, 1);
        return;
    }
    // A pointer on the right is refused for any target, so p += q stops here before anything is
    // scaled.
    if (lv_is_pointer(R)) {
        report(edt, L, R, op, 2440, 579);
        return;
    }
    check_binary_operands(edt, L, R, op);
    if (code != NULL && !lv_reserve(edt, code, 32))
        return;
    // An arithmetic target needs no scaling; the caller converts the right value to the target's
    // type.
    if (!lv_is_pointer(L))
        return;
    int rk = lv_value_kind(R);
    // Only the right operand is scaled here; the addition or subtraction itself is done by the
    // caller's store. For an int * p, p += 2 leaves 8 as the right value.
    if (op == QV_OP_ADD || op == QV_OP_SUB) {
        if (rk == QV_VAR_double || rk == QV_VAR_float)
            report(edt, L, R, op, 2111, 2015);
        else if (lv_is_class_kind(rk))
            report(edt, L, R, op, 2677, 1);
        else if (lv_is_void_pointer(L))
            report(edt, L, R, op, 2036, 3);
        else
            scale_right(edt, code, R, R->exp_type == QV_EXPIS_const ? QV_EXPIS_const : QV_EXPIS_val,
                        pointer_element_size(edt, L));
    } else {
        // A pointer target allows no other compound operator, so p &= 1 ends here.
        report(edt, L, R, op, 2440, 527);
    }
}
