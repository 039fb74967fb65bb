/* conv_util.h - what the conversion checks, the conversion code, the call
 * arguments and the casts share: predicates over value attributes and the
 * few code-tail primitives they need to look at and rewrite the instruction
 * a value ends with.
 *
 * Private to those files. Every predicate reads the attribute only; the
 * tail primitives rely on the framing of VM code (each instruction ends with
 * its opcode), so the last instruction is found from the buffer's last byte
 * and confirmed by its first byte before anything is rewritten.
 */
#pragma once

#include <string.h>
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/qvpp.h"
#include "compiler/expr/vmcode.h"
#include "compiler/expr/emit.h"

/* Locations of the out-of-memory reports of these files. */
#define CONV_LOC_CODE           20001
#define CONV_LOC_ARG_COPY       20010
#define CONV_LOC_ALLOCA         0

/* ------------------------------------------------------------------------
 * Attribute predicates (T the target, S the source)
 */
static inline int cv_is_class_kind(int kind) { return kind >= QV_VAR_struct && kind <= QV_VAR_class; }
/* Struct, union and class count as one kind in every comparison. */
static inline int cv_fold_class(int kind) { return cv_is_class_kind(kind) ? QV_VAR_struct : kind; }
static inline int cv_class_based(const QV_VAR_ATTR *a) { return cv_is_class_kind(a->varBaseType); }
/* A class object itself (no pointer level). */
static inline int cv_class_value(const QV_VAR_ATTR *a) { return cv_class_based(a) && a->varStars == 0; }
static inline int cv_pointer(const QV_VAR_ATTR *a) { return a->varStars > 0; }
static inline int cv_function(const QV_VAR_ATTR *a) { return (a->varState & QV_VSTATE_function) != 0; }
static inline int cv_funcptr(const QV_VAR_ATTR *a) { return a->varBaseType == QV_VAR_func; }
static inline int cv_memberptr(const QV_VAR_ATTR *a) { return (a->varState & QV_VSTATE_elementptr) != 0; }
static inline int cv_lref(const QV_VAR_ATTR *a) { return (a->varState & QV_VSTATE_refvar) != 0; }
static inline int cv_rref(const QV_VAR_ATTR *a) { return (a->varState & QV_VSTATE_2refvar) != 0; }
static inline int cv_ref(const QV_VAR_ATTR *a) { return (a->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0; }
/* The attribute without its reference level (a reference is one more
 * pointer level with a reference bit). */
static inline void cv_drop_reference(QV_VAR_ATTR *a)
{
    if (!cv_ref(a))
        return;
    a->varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
    if (a->varStars > 0)
        a->varStars--;
    a->varType = a->varStars > 0 ? QV_VAR_address : a->varBaseType;
}
static inline int cv_array_value(const QV_VAR_ATTR *a) { return a->varType == QV_VAR_array; }
static inline int cv_array_based(const QV_VAR_ATTR *a) { return a->varBaseType == QV_VAR_array; }
static inline int cv_void_pointer(const QV_VAR_ATTR *a) { return a->varBaseType == QV_VAR_void && a->varStars == 1; }
static inline int cv_bool(const QV_VAR_ATTR *a) { return a->varStructpos == QV_VTYPE_bool && a->varBaseType == QV_VAR_uchar; }
static inline int cv_wchar(const QV_VAR_ATTR *a) { return a->varStructpos == QV_VTYPE_wchar_t && a->varBaseType == QV_VAR_ushort; }
static inline int cv_nullptr(const QV_VAR_ATTR *a) { return a->varStructpos == QV_VTYPE_NULLptr && a->varBaseType == QV_VAR_int; }
/* An integer constant 0 of a kind up to unsigned int. */
static inline int cv_null_constant(const QV_VAR_ATTR *a)
{
    return a->exp_type == QV_EXPIS_const && a->vInt == 0 && a->varType <= QV_VAR_uint;
}
static inline int cv_enum_value(const QV_VAR_ATTR *a)
{
    return a->varBaseType <= QV_VAR_uint64 && a->varStructpos > 0 && a->varType <= QV_VAR_typedef;
}
static inline int cv_lvalue(int kind) { return kind == QV_EXPIS_addr; }

/* Value kind: uint for every pointer-like value, else the kind. */
static inline int cv_value_kind(const QV_VAR_ATTR *a)
{
    if (a->varStars > 0 || cv_memberptr(a) || cv_funcptr(a) || cv_function(a) ||
        a->varType == QV_VAR_address)
        return QV_VAR_uint;
    return a->varType;
}
static inline int cv_is_64(int kind) { return kind == QV_VAR_int64 || kind == QV_VAR_uint64; }
static inline int cv_is_floating(int kind) { return kind == QV_VAR_double || kind == QV_VAR_float; }
/* Kinds whose constant is held in 8 bytes (lpush). */
static inline int cv_is_wide(int kind) { return cv_is_64(kind) || kind == QV_VAR_double; }

/* Stack bytes of an argument of the attribute's type: 4 for every pointer,
 * reference and 4-byte value, 8 for the 8-byte kinds, a class object rounded
 * up to whole words. */
static inline int cv_slot_size(const QV_VAR_ATTR *a)
{
    if (cv_pointer(a) || cv_function(a) || cv_funcptr(a) || cv_ref(a) || cv_memberptr(a))
        return 4;
    if (cv_is_wide(a->varType))
        return 8;
    if (cv_class_value(a))
        return (a->varBaseSize + 3) & ~3;
    return 4;
}
static inline int cv_is_unsigned(int kind)
{
    return kind == QV_VAR_uchar || kind == QV_VAR_ushort || kind == QV_VAR_uint ||
           kind == QV_VAR_uint64 || kind == QV_VAR_address;
}

/* A record position that lies inside the symbol table. */
static inline int cv_record_ok(const QVPP *edt, int pos)
{
    return pos > 0 && edt->qv_sTable != NULL && pos + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
}

/* ------------------------------------------------------------------------
 * Code-tail primitives
 */
/* Room for n more bytes (a fixed scratch buffer never grows); 0 after C1111
 * when a context is given. */
static inline int cv_room(QVPP *edt, QV_BUFFER *code, int n)
{
    if (code == NULL)
        return 0;
    if (code->len >= MEM_MAX_SIZE) {
        if (code->cnt + n <= MEM_BUF_SIZE)
            return 1;
    } else if (code->cnt + n <= code->len || grow_code_buffer(code, n)) {
        return 1;
    }
    if (edt != NULL)
        QV_compile_err(1111, edt, CONV_LOC_CODE, 0, 0, 0, QV_LINE_ERR);
    return 0;
}

static inline unsigned char *cv_bytes(QV_BUFFER *code) { return (unsigned char *)code->buf; }

/* 1 when the buffer ends with the whole instruction op of length len. */
static inline int cv_tail_is(const QV_BUFFER *code, int op, int len)
{
    if (code == NULL || code->buf == NULL || code->cnt < len)
        return 0;
    const unsigned char *b = (const unsigned char *)code->buf;
    return b[code->cnt - 1] == op && b[code->cnt - len] == op;
}
static inline int cv_tail_ipush(const QV_BUFFER *code) { return cv_tail_is(code, QV_CODE_ipush, ICODE_SIZE); }
static inline int cv_tail_lpush(const QV_BUFFER *code) { return cv_tail_is(code, QV_CODE_lpush, LCODE_SIZE); }
static inline int cv_tail_strpush(const QV_BUFFER *code) { return cv_tail_is(code, QV_CODE_strpush, ICODE_SIZE); }

/* Operand of the trailing ipush / lpush. */
static inline int cv_tail_int(QV_BUFFER *code) { return QV_vm_get_int(cv_bytes(code) + code->cnt - 5); }
static inline long long cv_tail_int64(QV_BUFFER *code) { return QV_vm_get_int64(cv_bytes(code) + code->cnt - 9); }
static inline void cv_set_tail_int(QV_BUFFER *code, int v) { QV_vm_set_int(cv_bytes(code) + code->cnt - 5, v); }
static inline void cv_set_tail_int64(QV_BUFFER *code, long long v) { memcpy(cv_bytes(code) + code->cnt - 9, &v, 8); }

/* Appenders; the caller made room. */
static inline void cv_put_op(QV_BUFFER *code, int op) { cv_bytes(code)[code->cnt++] = (unsigned char)op; }
static inline void cv_put_op_int(QV_BUFFER *code, int op, int v)
{
    unsigned char *p = cv_bytes(code) + code->cnt;
    p[0] = (unsigned char)op;
    QV_vm_set_int(p + 1, v);
    p[5] = (unsigned char)op;
    code->cnt += ICODE_SIZE;
}
static inline void cv_put_lpush(QV_BUFFER *code, long long v)
{
    unsigned char *p = cv_bytes(code) + code->cnt;
    p[0] = QV_CODE_lpush;
    memcpy(p + 1, &v, 8);
    p[9] = QV_CODE_lpush;
    code->cnt += LCODE_SIZE;
}
static inline void cv_put_op_byte(QV_BUFFER *code, int op, int a)
{
    unsigned char *p = cv_bytes(code) + code->cnt;
    p[0] = (unsigned char)op;
    p[1] = (unsigned char)a;
    p[2] = (unsigned char)op;
    code->cnt += 3;
}
static inline void cv_put_op_bytes(QV_BUFFER *code, int op, int a, int b)
{
    unsigned char *p = cv_bytes(code) + code->cnt;
    p[0] = (unsigned char)op;
    p[1] = (unsigned char)a;
    p[2] = (unsigned char)b;
    p[3] = (unsigned char)op;
    code->cnt += 4;
}

/* Float and double bits. */
static inline float cv_float_of(int bits) { float f; memcpy(&f, &bits, 4); return f; }
static inline int cv_bits_of_float(float f) { int b; memcpy(&b, &f, 4); return b; }
static inline double cv_double_of(long long bits) { double d; memcpy(&d, &bits, 8); return d; }
static inline long long cv_bits_of_double(double d) { long long b; memcpy(&b, &d, 8); return b; }

/* Floating values to integers with a defined outcome for every input: in
 * range they truncate toward zero; NaN and values outside the target's range
 * give the x87 "integer indefinite" (the smallest value), as the run-time
 * conversion does. The 32-bit forms take the low word of the 64-bit result,
 * which is what the run-time conversion leaves. */
static inline long long cv_double_to_int64(double d)
{
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
        return (long long)0x8000000000000000ULL;
    return (long long)d;
}
static inline unsigned long long cv_double_to_uint64(double d)
{
    if (d >= 9223372036854775808.0 && d < 18446744073709551616.0)
        return (unsigned long long)(long long)(d - 9223372036854775808.0) + 0x8000000000000000ULL;
    return (unsigned long long)cv_double_to_int64(d);
}
static inline int cv_double_to_int(double d) { return (int)(unsigned int)(unsigned long long)cv_double_to_int64(d); }
static inline double cv_uint64_to_double(unsigned long long v) { return (double)v; }
