/* level_code.h - what the operator levels and the operand conversions share:
 * code-buffer edits, the constant pushes at the end of an operand, and the
 * attribute predicates of binary operators.
 *
 * Every instruction is framed by its opcode at both ends, so the last
 * instruction of an operand is recognised by the byte before its end and
 * the byte its length before that. A growth that fails reports C1111 and
 * writes nothing.
 */
#pragma once

#include <string.h>
#include "compiler/driver/qvpp.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/expr/vmcode.h"
#include "compiler/expr/emit.h"

/* ------------------------------------------------------------------------
 * Code-buffer edits
 */
static inline int lv_reserve(QVPP *edt, QV_BUFFER *code, int n)
{
    if (code->len >= MEM_MAX_SIZE) {
        if (code->cnt + n <= MEM_BUF_SIZE)
            return 1;
    } else if (code->cnt + n <= code->len || grow_code_buffer(code, n)) {
        return 1;
    }
    QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
    return 0;
}

static inline int lv_append(QVPP *edt, QV_BUFFER *code, const void *bytes, int n)
{
    if (n <= 0)
        return 1;
    if (!lv_reserve(edt, code, n))
        return 0;
    memcpy(code->buf + code->cnt, bytes, (size_t)n);
    code->cnt += n;
    return 1;
}

static inline int lv_insert(QVPP *edt, QV_BUFFER *code, int pos, const void *bytes, int n)
{
    if (n <= 0)
        return 1;
    if (pos < 0 || pos > code->cnt || !lv_reserve(edt, code, n))
        return 0;
    memmove(code->buf + pos + n, code->buf + pos, (size_t)(code->cnt - pos));
    memcpy(code->buf + pos, bytes, (size_t)n);
    code->cnt += n;
    return 1;
}

static inline void lv_remove(QV_BUFFER *code, int pos, int n)
{
    if (n <= 0 || pos < 0 || pos + n > code->cnt)
        return;
    memmove(code->buf + pos, code->buf + pos + n, (size_t)(code->cnt - pos - n));
    code->cnt -= n;
}

static inline int lv_op(QVPP *edt, QV_BUFFER *code, int op)
{
    unsigned char b = (unsigned char)op;
    return lv_append(edt, code, &b, 1);
}

/* op, int32 v, op. */
static inline int lv_op_int(QVPP *edt, QV_BUFFER *code, int op, int v)
{
    unsigned char b[ICODE_SIZE];
    b[0] = b[5] = (unsigned char)op;
    memcpy(b + 1, &v, 4);
    return lv_append(edt, code, b, ICODE_SIZE);
}

static inline void lv_make_ipush(unsigned char *b, int v)
{
    b[0] = b[5] = QV_CODE_ipush;
    memcpy(b + 1, &v, 4);
}

static inline void lv_make_lpush(unsigned char *b, long long v)
{
    b[0] = b[9] = QV_CODE_lpush;
    memcpy(b + 1, &v, 8);
}

static inline void lv_make_var2var(unsigned char *b, int from, int to)
{
    b[0] = b[3] = QV_CODE_var2var;
    b[1] = (unsigned char)from;
    b[2] = (unsigned char)to;
}

/* ------------------------------------------------------------------------
 * Constant pushes: a push of `size` bytes (6 ipush/strpush, 10 lpush)
 * that ends at end.
 */
static inline int lv_push_ends_at(const QV_BUFFER *code, int end, int op)
{
    int size = op == QV_CODE_lpush ? LCODE_SIZE : ICODE_SIZE;
    return end >= size && end <= code->cnt && (unsigned char)code->buf[end - 1] == op &&
           (unsigned char)code->buf[end - size] == op;
}

static inline int lv_ends_with(const QV_BUFFER *code, int op)
{
    return lv_push_ends_at(code, code->cnt, op);
}

/* The operand of the ipush or lpush that ends at end. */
static inline int lv_ipush_value(const QV_BUFFER *code, int end)
{
    return QV_vm_get_int((const unsigned char *)code->buf + end - 5);
}
static inline long long lv_lpush_value(const QV_BUFFER *code, int end)
{
    return QV_vm_get_int64((const unsigned char *)code->buf + end - 9);
}
static inline void lv_set_ipush_value(QV_BUFFER *code, int end, int v)
{
    memcpy(code->buf + end - 5, &v, 4);
}
static inline void lv_set_lpush_value(QV_BUFFER *code, int end, long long v)
{
    memcpy(code->buf + end - 9, &v, 8);
}

/* Replaces the push of oldSize bytes that ends at end by the bytes of a
 * push of newSize bytes; the change in length (+4, 0 or -4). */
static inline int lv_replace_push(QVPP *edt, QV_BUFFER *code, int end, int oldSize,
                                  const unsigned char *push, int newSize)
{
    if (newSize > oldSize && !lv_reserve(edt, code, newSize - oldSize))
        return 0;
    int start = end - oldSize;
    memmove(code->buf + start + newSize, code->buf + end, (size_t)(code->cnt - end));
    memcpy(code->buf + start, push, (size_t)newSize);
    code->cnt += newSize - oldSize;
    return newSize - oldSize;
}

/* ------------------------------------------------------------------------
 * Attribute predicates of binary operators
 */
static inline int lv_is_class_kind(int kind)
{
    return kind >= QV_VAR_struct && kind <= QV_VAR_class;
}
static inline int lv_is_reference(const QV_VAR_ATTR *a)
{
    return (a->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
}
static inline int lv_is_function(const QV_VAR_ATTR *a)
{
    return (a->varState & QV_VSTATE_function) != 0;
}
static inline int lv_is_pointer(const QV_VAR_ATTR *a) { return a->varStars > 0; }
static inline int lv_is_array_value(const QV_VAR_ATTR *a) { return a->varType == QV_VAR_array; }
static inline int lv_is_function_pointer(const QV_VAR_ATTR *a)
{
    return a->varBaseType == QV_VAR_func && a->varStars > 0;
}
static inline int lv_is_member_pointer(const QV_VAR_ATTR *a)
{
    return (a->varState & QV_VSTATE_elementptr) != 0;
}
static inline int lv_is_void_pointer(const QV_VAR_ATTR *a)
{
    return a->varBaseType == QV_VAR_void && a->varStars == 1;
}
static inline int lv_is_null_constant(const QV_VAR_ATTR *a)
{
    return a->exp_type == QV_EXPIS_const && a->vInt == 0 && a->varStars == 0 &&
           a->varType <= QV_VAR_uint;
}
static inline int lv_is_nullptr_value(const QV_VAR_ATTR *a)
{
    return a->varStructpos == QV_VTYPE_NULLptr && a->varBaseType == QV_VAR_int;
}
static inline int lv_is_enum_value(const QV_VAR_ATTR *a)
{
    return a->varBaseType <= QV_VAR_uint64 && a->varStructpos > 0 && a->varType <= QV_VAR_typedef;
}
/* A struct, union or class value, or an enumeration value, that is neither
 * a pointer (a one-level reference counts as a value) nor a function: the
 * operands that operator functions may take. */
static inline int lv_is_overloadable(const QV_VAR_ATTR *a)
{
    if (lv_is_function(a) || a->varType == QV_VAR_typedef || a->varType == QV_VAR_template)
        return 0;
    if (a->varStars != 0 && !(a->varStars == 1 && lv_is_reference(a)))
        return 0;
    return lv_is_class_kind(a->varBaseType) || lv_is_enum_value(a);
}
/* The kind of a value for the conversions: uint for a function pointer or
 * a function, address for any other pointer, else its kind. */
static inline int lv_value_kind(const QV_VAR_ATTR *a)
{
    if (lv_is_function(a) || lv_is_function_pointer(a))
        return QV_VAR_uint;
    if (a->varStars > 0)
        return QV_VAR_address;
    return a->varType;
}

/* ------------------------------------------------------------------------
 * Shared between the levels and the conversions
 */
/* The instruction emit_binary_opcode appends for op on a result of attr's
 * kind (one opcode byte; structcmpeq/ne are framed with their size); 0 when
 * the kind has none. */
int binary_instruction(int op, const QV_VAR_ATTR *result);
/* The class record a class value names, followed to its definition. */
int canonical_class(QVPP *edt, int record);
/* Bytes between two elements that a pointer or array value steps over. */
int pointer_element_size(QVPP *edt, QV_VAR_ATTR *a);
