/* conversion_code.cpp - the VM code that converts the value on top of the
 * stack from one type to another.
 *
 * The value being converted is always the last thing the code buffer
 * holds. Three instruments, tried in this order:
 *   1. a constant the attribute holds (result kind const) is converted as a
 *      value and its push replaced, so converting a constant costs nothing;
 *   2. a trailing ipush/lpush that is not marked constant is rewritten in
 *      place (widened to lpush or shrunk to ipush as the kinds need);
 *   3. otherwise a var2var instruction, emitted only when the kinds really
 *      differ after folding: narrowing among 32-bit-or-smaller integers never
 *      needs one, because the store that follows truncates.
 * The trap: a trailing push belongs to the value only when the value is not
 * an address, so the rewrites are skipped for QV_EXPIS_addr.
 *
 * Floating constants convert to integers with a defined outcome for every
 * input (conv_util.h), and a 64-bit constant narrows through its integer
 * value (its low word), never through a double.
 */
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/pending.h"
#include "compiler/class/class.h"
#include "compiler/decl/lifetime.h"

#define LOC_VIRTUAL_BASE_STATIC 4560
#define LOC_FROM_VIRTUAL_BASE   4561
#define MSG_TYPE_CAST           6007    /* "type cast", the subject of C2440 */
#define LOC_MEMBER_FUNCTION_OFFSET 4562

/* ------------------------------------------------------------------------
 * var2var
 */
/* The target kind of a var2var: an unsigned kind, an address or a function
 * as the signed kind of its width. */
static int signed_target_kind(int kind)
{
    switch (kind) {
    case QV_VAR_address: case QV_VAR_func: case QV_VAR_uint: return QV_VAR_int;
    case QV_VAR_uchar: return QV_VAR_char;
    case QV_VAR_ushort: return QV_VAR_short;
    case QV_VAR_uint64: return QV_VAR_int64;
    default: return kind;
    }
}

void emit_var2var(QV_BUFFER *code, int fromKind, int toKind)
{
    if (code == NULL)
        return;
    int from = fromKind, to = toKind;
    if (from == QV_VAR_uint64 && to == QV_VAR_int64)
        return;
    if (from == QV_VAR_address || from == QV_VAR_func)
        from = QV_VAR_uint;
    to = signed_target_kind(to);
    if (from == QV_VAR_uint && to <= QV_VAR_uint)
        from = QV_VAR_int;
    if ((from == QV_VAR_char || from == QV_VAR_uchar) && to == QV_VAR_char)
        return;
    if ((from == QV_VAR_short || from == QV_VAR_ushort || from == QV_VAR_int) &&
        (to == QV_VAR_short || to == QV_VAR_char))
        return;
    if (from == to || to == QV_VAR_void)
        return;
    if (code->cnt <= 0)
        return;
    if ((unsigned char)code->buf[code->cnt - 1] == QV_CODE_globalpush && to == QV_VAR_int)
        return;
    if (from < 0 || from >= QV_VAR_void || to >= QV_VAR_void)
        return;
    if (!cv_room(NULL, code, 32))
        return;
    cv_put_op_bytes(code, QV_CODE_var2var, from, to);
}

void write_var2var_at(QV_BUFFER *code, int fromKind, int toKind, int pos)
{
    if (code == NULL || pos < 0 || pos + 4 > code->cnt)
        return;
    int from = fromKind == QV_VAR_address || fromKind == QV_VAR_func ? QV_VAR_uint : fromKind;
    int to = signed_target_kind(toKind);
    unsigned char *p = cv_bytes(code) + pos;
    p[0] = QV_CODE_var2var;
    p[1] = (unsigned char)from;
    p[2] = (unsigned char)to;
    p[3] = QV_CODE_var2var;
}

/* ------------------------------------------------------------------------
 * Constants
 */

/* A constant of 32-bit-or-smaller kind read as the value its kind means. */
static long long small_value(int kind, int v)
{
    switch (kind) {
    case QV_VAR_char: return (signed char)v;
    case QV_VAR_uchar: return (unsigned char)v;
    case QV_VAR_short: return (short)v;
    case QV_VAR_ushort: return (unsigned short)v;
    case QV_VAR_uint: case QV_VAR_address: return (unsigned int)v;
    default: return v;
    }
}

/* The integer kinds up to uint keep a value of their width. */
static int narrow_to(int kind, long long v)
{
    switch (kind) {
    case QV_VAR_char: return (signed char)v;
    case QV_VAR_uchar: return (unsigned char)v;
    case QV_VAR_short: return (short)v;
    case QV_VAR_ushort: return (unsigned short)v;
    default: return (int)(unsigned int)(unsigned long long)v;
    }
}

/* Converts the constant V holds (kind h) to kind t as a value; the result
 * goes into V's value words and V's varType becomes t. */
static void fold_constant_value(QV_VAR_ATTR *V, int h, int t, int boolTarget)
{
    int src64 = cv_is_64(h), srcFloat = cv_is_floating(h);
    long long iv = 0;
    double dv = 0.0;
    if (h == QV_VAR_int64 || h == QV_VAR_uint64)
        iv = V->vInt64;
    else if (h == QV_VAR_double)
        dv = V->vDouble;
    else if (h == QV_VAR_float)
        dv = V->vFloat;
    else
        iv = small_value(h, V->vInt);
    switch (t) {
    case QV_VAR_char: case QV_VAR_short: case QV_VAR_uchar: case QV_VAR_ushort:
        if (boolTarget)
            V->vInt = srcFloat ? dv != 0.0 : iv != 0;
        else
            V->vInt = narrow_to(t, srcFloat ? cv_double_to_int(dv) : iv);
        V->vIntHigh = 0;
        break;
    case QV_VAR_int: case QV_VAR_uint: case QV_VAR_address:
        V->vInt = srcFloat ? cv_double_to_int(dv) : (int)(unsigned int)(unsigned long long)iv;
        V->vIntHigh = 0;
        break;
    case QV_VAR_int64: case QV_VAR_uint64:
        if (srcFloat)
            V->vInt64 = t == QV_VAR_uint64 ? (long long)cv_double_to_uint64(dv) : cv_double_to_int64(dv);
        else
            V->vInt64 = iv;
        break;
    case QV_VAR_double: case QV_VAR_float: {
        double r;
        if (srcFloat)
            r = dv;
        else if (h == QV_VAR_uint64)
            r = cv_uint64_to_double((unsigned long long)iv);
        else
            r = (double)iv;
        if (t == QV_VAR_double) {
            V->vDouble = r;
        } else {
            /* Narrow in one rounding: from a 64-bit integer directly. */
            float f = h == QV_VAR_uint64 ? (float)(unsigned long long)iv
                    : h == QV_VAR_int64 ? (float)iv : (float)r;
            V->vFloat = f;
            V->vIntHigh = 0;
        }
        break;
    }
    default:
        return;
    }
    (void)src64;
    V->varType = (unsigned char)t;
}

/* Replaces the constant push that ends the code (of a constant of kind h)
 * by the push of V's new value of kind t; nothing when the code does not end
 * with that push. */
static void repush_constant(QVPP *edt, QV_BUFFER *code, const QV_VAR_ATTR *V, int h, int t)
{
    int oldWide = cv_is_wide(h);
    if (oldWide ? !cv_tail_lpush(code) : !cv_tail_ipush(code))
        return;
    code->cnt -= oldWide ? LCODE_SIZE : ICODE_SIZE;
    if (!cv_room(edt, code, 32))
        return;
    if (cv_is_wide(t))
        cv_put_lpush(code, V->vInt64);
    else
        cv_put_op_int(code, QV_CODE_ipush, V->vInt);
}

/* Rewrites a trailing ipush or lpush that holds the value of kind h into
 * the push of the value of kind t; 1 when the tail was a push (rewritten
 * or already fitting), 0 when the conversion needs an instruction. The
 * caller made 32 bytes of room. */
static int rewrite_tail_push(QV_BUFFER *code, int h, int t)
{
    if (t == QV_VAR_address || t == QV_VAR_func)
        t = QV_VAR_uint;
    if (cv_tail_ipush(code)) {
        int bits = cv_tail_int(code);
        if (h == QV_VAR_float) {
            float f = cv_float_of(bits);
            if (cv_is_64(t)) {
                code->cnt -= ICODE_SIZE;
                cv_put_lpush(code, t == QV_VAR_uint64 ? (long long)cv_double_to_uint64(f) : cv_double_to_int64(f));
            } else if (t == QV_VAR_double) {
                code->cnt -= ICODE_SIZE;
                cv_put_lpush(code, cv_bits_of_double((double)f));
            } else if (t <= QV_VAR_uint) {
                cv_set_tail_int(code, cv_double_to_int(f));
            } else if (t != QV_VAR_float) {
                return 0;
            }
            return 1;
        }
        if (h > QV_VAR_uint && h != QV_VAR_address)
            return 0;
        long long v = small_value(h, bits);
        if (cv_is_64(t)) {
            code->cnt -= ICODE_SIZE;
            cv_put_lpush(code, v);
        } else if (t == QV_VAR_double) {
            code->cnt -= ICODE_SIZE;
            cv_put_lpush(code, cv_bits_of_double((double)v));
        } else if (t == QV_VAR_float) {
            cv_set_tail_int(code, cv_bits_of_float((float)v));
        } else if (t > QV_VAR_uint) {
            return 0;
        }
        return 1;
    }
    if (cv_tail_lpush(code)) {
        long long bits = cv_tail_int64(code);
        if (h == QV_VAR_double) {
            double d = cv_double_of(bits);
            if (cv_is_64(t)) {
                cv_set_tail_int64(code, t == QV_VAR_uint64 ? (long long)cv_double_to_uint64(d) : cv_double_to_int64(d));
            } else if (t <= QV_VAR_uint || t == QV_VAR_float) {
                code->cnt -= LCODE_SIZE;
                cv_put_op_int(code, QV_CODE_ipush, t == QV_VAR_float ? cv_bits_of_float((float)d)
                                                                     : cv_double_to_int(d));
            } else if (t != QV_VAR_double) {
                return 0;
            }
            return 1;
        }
        if (!cv_is_64(h))
            return 0;
        if (t <= QV_VAR_uint || t == QV_VAR_float) {
            int w = t == QV_VAR_float
                  ? cv_bits_of_float(h == QV_VAR_uint64 ? (float)(unsigned long long)bits : (float)bits)
                  : (int)(unsigned int)(unsigned long long)bits;
            code->cnt -= LCODE_SIZE;
            cv_put_op_int(code, QV_CODE_ipush, w);
        } else if (t == QV_VAR_double) {
            cv_set_tail_int64(code, cv_bits_of_double(h == QV_VAR_uint64 ? cv_uint64_to_double((unsigned long long)bits)
                                                                         : (double)bits));
        } else if (!cv_is_64(t)) {
            return 0;
        }
        return 1;
    }
    return 0;
}

/* A trailing push replaced by the bool it converts to; 1 when done. */
static int rewrite_tail_bool(QV_BUFFER *code, int h)
{
    if (cv_tail_ipush(code)) {
        int bits = cv_tail_int(code);
        cv_set_tail_int(code, h == QV_VAR_float ? cv_float_of(bits) != 0.0f : bits != 0);
        return 1;
    }
    if (cv_tail_lpush(code)) {
        long long bits = cv_tail_int64(code);
        int b = h == QV_VAR_double ? cv_double_of(bits) != 0.0 : bits != 0;
        code->cnt -= LCODE_SIZE;
        cv_put_op_int(code, QV_CODE_ipush, b);
        return 1;
    }
    return 0;
}

/* Any value to bool 0/1 by a compare with zero of its kind. */
static void emit_bool_normalisation(QVPP *edt, QV_BUFFER *code, const QV_VAR_ATTR *V)
{
    QV_VAR_ATTR copy = *V;
    emit_test_against_zero(edt, code, &copy, 0);
}

/* ------------------------------------------------------------------------
 * emit_conversion
 */

/* Class of a class-based attribute (its definition record). */
static int class_of(const QV_VAR_ATTR *a) { return a->varStructpos; }

/* The C2440 reason of converting V to T (0 none); a class temporary built
 * on the way leaves *built set. */
static int conversion_reason(QVPP *edt, QV_VAR_ATTR *V, QV_VAR_ATTR *T, QV_BUFFER *code, int *frame,
                             int *built)
{
    *built = 0;
    if (cv_funcptr(T) || cv_array_value(T))
        return 0;
    if (!cv_pointer(T))
        return cv_function(V) && T->varType > QV_VAR_uint64 ? 1521 : 0;
    if (cv_function(V))
        return 0;
    if (cv_is_floating(V->varType))
        return 512;
    if (cv_pointer(V) && cv_is_floating(T->varType))
        return 513;
    if (!cv_is_class_kind(T->varType)) {
        /* A conversion function can only apply to a class object; a pointer
         * to a class converts like any pointer. */
        if (cv_class_value(V) && !find_conversion_function(edt, V, T, NULL))
            return 1518;
        return 0;
    }
    if (cv_memberptr(T))
        return 0;
    if (cv_class_based(V) && (class_of(V) == class_of(T) || has_base_path(edt, class_of(V), class_of(T), NULL)))
        return 0;
    /* A reference or pointer to a class bound to another value: a class
     * temporary constructed from it. */
    if (cv_room(edt, code, 32))
        cv_put_op_byte(code, QV_CODE_argvar, 0);
    int temp = alloc_local_temp(edt, frame, T->varBaseSize);
    unsigned char next = 0;
    int pos = 0;
    if (construct_object(edt, NULL, &pos, 0, &next, code, temp, class_of(T), frame, 0, 0)) {
        add_destructor_call(edt, class_of(T), &edt->localDestructormem, temp, 0, DESTRUCT_AT_POSITION, 0);
        emit_var_address(edt, code, temp);
        *built = 1;
        return 0;
    }
    return 1519;
}

int emit_conversion(QVPP *edt, QV_VAR_ATTR *V, QV_VAR_ATTR *T, QV_BUFFER *code, int *frame,
                    int valueKind, int keepState, int contextCode)
{
    int built = 0;
    int reason = conversion_reason(edt, V, T, code, frame, &built);
    if (V->varType == QV_VAR_void && !cv_funcptr(V) && !cv_function(V) && T->varType != QV_VAR_void)
        reason = 8150;
    if (reason) {
        edt->has_g_err = reason;
        report_conversion_error(edt, T, V, contextCode, 2440);
    }
    int kind = valueKind;
    if (built) {
        kind = QV_EXPIS_addr;
    } else {
        int h = cv_value_kind(V);
        int t = contextCode == QV_CONV_RETURN && cv_function(T) ? T->varType : cv_value_kind(T);
        int boolTarget = cv_bool(T) && !cv_pointer(T);
        if (valueKind == QV_EXPIS_const && t != QV_VAR_void && boolTarget && cv_tail_strpush(code)) {
            /* A string literal is a non-null pointer: true. */
            code->cnt -= ICODE_SIZE;
            V->vInt = 1;
            V->vIntHigh = 0;
            V->varType = QV_VAR_uchar;
            if (cv_room(edt, code, 32))
                cv_put_op_int(code, QV_CODE_ipush, 1);
        } else if (valueKind == QV_EXPIS_const && !cv_pointer(V) && t != QV_VAR_void &&
                   t <= QV_VAR_address) {
            fold_constant_value(V, h, t, boolTarget);
            repush_constant(edt, code, V, h, t);
        } else if (t == QV_VAR_void && !cv_pointer(T)) {
            discard_expression_value(edt, code, V, valueKind);
        } else if (cv_room(edt, code, 32)) {
            if (boolTarget) {
                if (valueKind == QV_EXPIS_addr || !rewrite_tail_bool(code, h)) {
                    if (!cv_bool(V))
                        emit_bool_normalisation(edt, code, V);
                }
            } else if (valueKind == QV_EXPIS_addr || !rewrite_tail_push(code, h, t)) {
                emit_var2var(code, h, t);
            }
        }
        /* A returned pointer to a derived class points at the base. */
        if (contextCode == QV_CONV_RETURN && !reason && cv_class_based(V) && cv_class_based(T) &&
            cv_pointer(V) && cv_pointer(T) && V->varStars == 1 && T->varStars == 1 &&
            class_of(V) > 0 && class_of(T) > 0 && class_of(V) != class_of(T))
            emit_base_pointer_adjust(edt, code, V, T, frame);
    }
    emit_member_pointer_adjust(edt, code, V, T, frame);
    /* The attribute step: V takes T's type. */
    unsigned int kept = V->varState & (QV_VSTATE_elementptr | QV_VSTATE_functype);
    /* a cast to a plain type (`(char *)&o.pm`) makes no member pointer */
    if (contextCode == QV_CONV_TYPE_CAST && !cv_memberptr(T))
        kept &= ~QV_VSTATE_elementptr;
    V->varState = keepState == 1 ? T->varState | kept : kept;
    V->varType = T->varType;
    V->varBaseType = T->varBaseType;
    V->varStars = T->varStars;
    V->arr_num = T->arr_num;
    V->varConst = T->varConst;
    V->varfStars = T->varfStars;
    V->tempMac = T->tempMac;
    V->varStructpos = T->varStructpos;
    V->varParentpos = T->varParentpos;
    V->varBaseSize = T->varBaseSize;
    V->varFuncpos = T->varFuncpos;
    return kind;
}

/* ------------------------------------------------------------------------
 * Stores
 */
void convert_arith_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *T, QV_VAR_ATTR *V, int *frame)
{
    if (code == NULL || code->cnt <= 0 || !cv_room(edt, code, 32))
        return;
    if (cv_memberptr(T)) {
        emit_member_pointer_adjust(edt, code, V, T, frame);
        return;
    }
    int t = cv_value_kind(T), h = cv_value_kind(V);
    if (t == QV_VAR_void || t == QV_VAR_func || t == QV_VAR_array)
        return;
    if (cv_is_class_kind(t)) {
        if (cv_class_based(V) && class_of(V) != class_of(T) && cv_record_ok(edt, class_of(T)) &&
            (IS_PARA_STATE(edt, class_of(T), QV_VSTATE_virclass)
                 ? frame != NULL : QV_VAR_FIELD(edt, class_of(T), VAR_HASVIRTUALpos, unsigned char) != 0) &&
            cv_tail_is(code, QV_CODE_structload, ICODE_SIZE)) {
            /* The base part goes through a temporary that gets the base
             * class's own table pointers (and its virtual bases at their
             * places in it). */
            code->cnt -= ICODE_SIZE;
            emit_sliced_copy(edt, code, frame, class_of(T), class_of(V));
            if (cv_room(edt, code, 16))
                cv_put_op_int(code, QV_CODE_structload, T->varBaseSize);
            return;
        }
        if (cv_class_based(V) && class_of(V) != class_of(T) && cv_record_ok(edt, class_of(T)) &&
            IS_PARA_STATE(edt, class_of(T), QV_VSTATE_virclass)) {
            /* Outside a function there is no temporary to slice into. */
            report_unsupported(edt, "copy of a derived object with virtual bases", 17);
            return;
        }
        if (cv_class_based(V) && class_of(V) != class_of(T) &&
            cv_tail_is(code, QV_CODE_structload, ICODE_SIZE)) {
            code->cnt -= ICODE_SIZE;
            emit_base_pointer_adjust(edt, code, V, T, frame);
            if (cv_room(edt, code, 16))
                cv_put_op_int(code, QV_CODE_structload, T->varBaseSize);
        }
        return;
    }
    if (t <= QV_VAR_uint && cv_class_based(V) && cv_class_based(T) && cv_pointer(V) && cv_pointer(T) &&
        class_of(V) != class_of(T)) {
        emit_base_pointer_adjust(edt, code, V, T, frame);
        return;
    }
    if (t <= QV_VAR_uint && cv_bool(T) && !cv_pointer(T)) {
        if (!rewrite_tail_bool(code, h) && !cv_bool(V))
            emit_bool_normalisation(edt, code, V);
        return;
    }
    if (!rewrite_tail_push(code, h, t))
        emit_var2var(code, h, t);
}

/* ------------------------------------------------------------------------
 * Small attribute conversions
 */
void narrow_constant_to_int(QV_BUFFER *code, QV_VAR_ATTR *V, int valueKind)
{
    if (code == NULL || code->cnt <= 0)
        return;
    int kind = V->varType;
    if (cv_tail_ipush(code)) {
        int bits = cv_tail_int(code);
        int v = kind == QV_VAR_float ? cv_double_to_int(cv_float_of(bits))
              : kind <= QV_VAR_ushort ? (int)small_value(kind, bits) : bits;
        cv_set_tail_int(code, v);
        if (valueKind == QV_EXPIS_const)
            V->vInt = v;
    } else if (cv_tail_lpush(code)) {
        long long bits = cv_tail_int64(code);
        /* A 64-bit integer keeps its low word; a double truncates. */
        int v = kind == QV_VAR_double ? cv_double_to_int(cv_double_of(bits))
                                      : (int)(unsigned int)(unsigned long long)bits;
        code->cnt -= LCODE_SIZE;
        cv_put_op_int(code, QV_CODE_ipush, v);
        if (valueKind == QV_EXPIS_const) {
            V->vInt = v;
            V->vIntHigh = 0;
        }
    } else if (valueKind != QV_EXPIS_const) {
        emit_var2var(code, kind, QV_VAR_int);
    }
    V->varType = QV_VAR_int;
}

void convert_value_to_int(QV_BUFFER *code, QV_VAR_ATTR *V)
{
    if (V->varType != QV_VAR_int)
        emit_var2var(code, V->varType, QV_VAR_int);
    V->varType = QV_VAR_int;
    V->varBaseType = QV_VAR_int;
    V->varStructpos = 0;
}

void dereference_one_level(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, int *kind)
{
    if (V->varStars == 0 || (V->varStars <= 1 && cv_funcptr(V)))
        return;
    if (!cv_room(edt, code, 16))
        return;
    if (*kind == QV_EXPIS_addr)
        cv_put_op(code, QV_CODE_iload);
    V->varStars--;
    if (V->varStars == 0)
        V->varType = V->varBaseType;
    V->varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
    *kind = QV_EXPIS_addr;
}

/* ------------------------------------------------------------------------
 * Base-class adjustment
 */
/* 1 when the value just pushed is the address of a named object (static or
 * local), which is never null. */
static int named_object_tail(const QV_BUFFER *code)
{
    return cv_tail_is(code, QV_CODE_globalpush, ICODE_SIZE) || cv_tail_is(code, QV_CODE_autopush, ICODE_SIZE);
}

/* Adds offset to the value on the stack unless it is 0 (a null pointer or
 * member pointer stays null): v + (offset & -(v != 0)), branch-free, with
 * v held in a temporary. The caller made 64 bytes of room. */
static void emit_add_unless_null(QVPP *edt, QV_BUFFER *code, int *frame, int offset)
{
    int temp = alloc_local_temp(edt, frame, 4);
    emit_store_int_to_var(edt, code, temp);
    for (int i = 0; i < 2; i++) {
        emit_var_address(edt, code, temp);
        if (!cv_room(edt, code, 64))
            return;
        cv_put_op(code, QV_CODE_iload);
    }
    cv_put_op_int(code, QV_CODE_ipush, 0);
    cv_put_op(code, QV_CODE_icmpne);
    cv_put_op(code, QV_CODE_ineg);
    cv_put_op_int(code, QV_CODE_ipush, offset);
    cv_put_op(code, QV_CODE_iand);
    cv_put_op(code, QV_CODE_iadd);
}

void emit_base_pointer_adjust(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, QV_VAR_ATTR *T, int *frame)
{
    int from = class_of(V), to = class_of(T);
    if (from <= 0 || to <= 0 || from == to || !cv_record_ok(edt, from))
        return;
    if (IS_PARA_STATE(edt, from, QV_VSTATE_virtual)) {
        int index = find_virtual_base_index(edt, from, to);
        if (index > 0) {
            if (frame == NULL)
                report_unsupported(edt, "virtual base conversion outside a function", LOC_VIRTUAL_BASE_STATIC);
            else
                emit_virtual_base_adjust(edt, from, code, index, to, frame);
            return;
        }
    }
    /* Nothing leads from a virtual base back to the class holding it. */
    if (cv_record_ok(edt, to) && IS_PARA_STATE(edt, to, QV_VSTATE_virtual) &&
        find_virtual_base_index(edt, to, from) > 0) {
        QV_compile_err(2440, edt, (intptr_t)V, (intptr_t)T, MSG_TYPE_CAST, LOC_FROM_VIRTUAL_BASE, QV_LINE_ERR);
        return;
    }
    /* A base reached through two paths has no one subobject. */
    if (has_base_path(edt, from, to, NULL))
        check_ambiguous_base(edt, from, to, 0, to);
    else if (has_base_path(edt, to, from, NULL))
        check_ambiguous_base(edt, to, from, 0, from);
    int offset = get_base_offset(edt, from, to, 0, NULL);
    if (offset == 0)
        offset = -get_base_offset(edt, to, from, 0, NULL);
    if (offset == 0 || !cv_room(edt, code, 64))
        return;
    if (cv_pointer(V) && !cv_ref(V) && !named_object_tail(code)) {
        emit_add_unless_null(edt, code, frame, offset);
        return;
    }
    cv_put_op_int(code, QV_CODE_ipush, offset);
    cv_put_op(code, QV_CODE_iadd);
}

/* A constant pointer to a non-virtual member function moved to a class
 * whose object lies offset bytes before the member's: the address of a
 * move thunk (vcall_thunks.cpp). 0 when the value is no such constant (a
 * virtual member's code, a variable) or in a VM image, which runs no
 * thunk. */
static int move_member_function_constant(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, int offset)
{
    int func = V->varParapos;
    /* the funcpush of `&B::f` (its request stays unused) */
    if (edt->vm_flag || !cv_tail_is(code, QV_CODE_funcpush, ICODE_SIZE) || !cv_record_ok(edt, func) ||
        !IS_PARA_STATE(edt, func, QV_VSTATE_function) || IS_PARA_STATE(edt, func, QV_VSTATE_virtual))
        return 0;
    int at = move_thunk(edt, func, -offset);
    if (at < 0)
        return 0;
    code->cnt -= ICODE_SIZE;
    cv_put_op_int(code, QV_CODE_globalpush, at);
    return 1;
}

/* A member pointer of V's class as one of T's class (a base's member seen
 * from a class derived from it, or back): a data member's offset moves by
 * the base's offset (a null member pointer, 0, stays null); a member
 * function's address cannot carry the move. */
void emit_member_pointer_adjust(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, QV_VAR_ATTR *T, int *frame)
{
    if (!cv_memberptr(T) || !(cv_memberptr(V) || (cv_function(V) && V->varfStars == 2)) ||
        cv_null_constant(V))
        return;
    int from = canonical_class(edt, V->varParentpos), to = canonical_class(edt, T->varParentpos);
    if (from <= 0 || to <= 0 || from == to || !cv_record_ok(edt, from) || !cv_record_ok(edt, to))
        return;
    int sign = 1, derived = to, base = from;
    if (!has_base_path(edt, to, from, NULL)) {
        if (!has_base_path(edt, from, to, NULL))
            return;
        sign = -1;
        derived = from;
        base = to;
    }
    if (find_virtual_base_index(edt, derived, base) > 0) {
        QV_compile_err(2440, edt, (intptr_t)V, (intptr_t)T, MSG_TYPE_CAST, LOC_FROM_VIRTUAL_BASE, QV_LINE_ERR);
        return;
    }
    check_ambiguous_base(edt, derived, base, 0, base);
    int offset = sign * get_base_offset(edt, derived, base, 0, NULL);
    if (offset == 0 || !cv_room(edt, code, 64))
        return;
    if (cv_function(V) || V->varBaseType == QV_VAR_func) {
        if (!move_member_function_constant(edt, code, V, offset))
            report_unsupported(edt, "pointer to member function of a base at an offset", LOC_MEMBER_FUNCTION_OFFSET);
        return;
    }
    if (cv_tail_ipush(code)) {
        int k = cv_tail_int(code);
        if (k != 0)
            cv_set_tail_int(code, k + offset);
        V->vInt = k != 0 ? k + offset : 0;
        return;
    }
    emit_add_unless_null(edt, code, frame, offset);
}
