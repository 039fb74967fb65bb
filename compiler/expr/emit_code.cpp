/* emit_code.cpp - the primitives every VM-code writer goes through: room in
 * a code buffer, framed instructions, insertion and removal inside the
 * code, and the compare negation table.
 *
 * A buffer grows before anything is written. When it cannot grow (memory,
 * or a fixed 4,096-byte scratch buffer that is full) C1111 is reported and
 * nothing is written, so a failed build never carries a half instruction;
 * the error count stops the link step.
 */
#include <string.h>
#include "compiler/front.h"

#define LOC_CODE_GROWTH         27001

/* Indexed by compare opcode - QV_CODE_FIRST_COMPARE: le/gt, ge/lt, eq/ne
 * swapped inside each group, the two struct compares swapped. Keep in the
 * order of the compare opcodes of vmcode.h. */
static const unsigned char compare_negation[QV_CODE_LAST_COMPARE - QV_CODE_FIRST_COMPARE + 1] = {
    0x52, 0x51, 0x50, 0x4F, 0x54, 0x53, 0x58, 0x57, 0x56, 0x55, 0x5C, 0x5B, 0x5A, 0x59, 0x5E, 0x5D,
    0x62, 0x61, 0x60, 0x5F, 0x66, 0x65, 0x64, 0x63, 0x68, 0x67, 0x6C, 0x6B, 0x6A, 0x69, 0x6E, 0x6D,
    0x70, 0x6F
};
static_assert(sizeof(compare_negation) == 34, "34 compare opcodes");

int negated_compare(int op)
{
    if (!QV_vm_is_compare(op))
        return op;
    return compare_negation[op - QV_CODE_FIRST_COMPARE];
}

int grow_code_buffer(QV_BUFFER *code, int n)
{
    if (code->len < 0) {
        if ((long long)code->cnt + n <= -(long long)code->len)
            return 1;
        char *heap = NULL;
        int capacity = 0;
        if (!QV_growRealloc(&heap, code->cnt, &capacity, code->cnt + n, 1, EMIT_CODE_FIRST))
            return 0;
        if (code->cnt > 0)
            memcpy(heap, code->buf, (size_t)code->cnt);
        code->buf = heap;
        code->len = capacity;
    } else if (!QV_growRealloc(&code->buf, code->cnt, &code->len, n, 1, EMIT_CODE_STEP(code))) {
        return 0;
    }
    return (long long)code->cnt + n <= code->len;
}

int reserve_code(QVPP *edt, QV_BUFFER *code, int n)
{
    if (n < 0)
        return 0;
    if (code->len >= MEM_MAX_SIZE) {
        if (code->cnt + n <= MEM_BUF_SIZE)
            return 1;
    } else {
        if ((long long)code->cnt + n <= code->len)
            return 1;
        if (grow_code_buffer(code, n))
            return 1;
    }
    QV_compile_err(1111, edt, LOC_CODE_GROWTH, 0, 0, 0, QV_LINE_ERR);
    return 0;
}

/* Offset of bytes inside the buffer, or -1: a copy from the buffer itself
 * must be read again after the buffer has moved. */
static long long offset_in(const QV_BUFFER *code, const void *bytes)
{
    const char *p = (const char *)bytes;
    if (code->buf && p >= code->buf && p < code->buf + code->cnt)
        return p - code->buf;
    return -1;
}

#define SHORT_COPY_BYTES        32

// The short copy stays a loop (not turned back into a library call).
__attribute__((optimize("no-tree-loop-distribute-patterns")))
int emit_code_bytes(QVPP *edt, QV_BUFFER *code, const void *bytes, int n)
{
    if (n <= 0)
        return n == 0;
    long long self = offset_in(code, bytes);
    if (!reserve_code(edt, code, n))
        return 0;
    if (self >= 0)
        bytes = code->buf + self;
    char *to = code->buf + code->cnt;
    // Most writes are one instruction: copied in place, without the library
    // call. The source never overlaps the free tail it is written to.
    if (n <= SHORT_COPY_BYTES) {
        const char *from = (const char *)bytes;
        for (int i = 0; i < n; i++)
            to[i] = from[i];
    } else
        memmove(to, bytes, (size_t)n);
    code->cnt += n;
    return 1;
}

void emit_op(QVPP *edt, QV_BUFFER *code, int op)
{
    if (!reserve_code(edt, code, 1))
        return;
    code->buf[code->cnt++] = (char)op;
}

int emit_op_int(QVPP *edt, QV_BUFFER *code, int op, int v)
{
    if (!reserve_code(edt, code, ICODE_SIZE))
        return -1;
    unsigned char *p = (unsigned char *)code->buf + code->cnt;
    p[0] = (unsigned char)op;
    QV_vm_set_int(p + 1, v);
    p[5] = (unsigned char)op;
    code->cnt += ICODE_SIZE;
    return code->cnt - 5;
}

void emit_op_bytes(QVPP *edt, QV_BUFFER *code, int op, int a, int b)
{
    if (!reserve_code(edt, code, 4))
        return;
    unsigned char *p = (unsigned char *)code->buf + code->cnt;
    p[0] = (unsigned char)op;
    p[1] = (unsigned char)a;
    p[2] = (unsigned char)b;
    p[3] = (unsigned char)op;
    code->cnt += 4;
}

void emit_lpush(QVPP *edt, QV_BUFFER *code, long long v)
{
    if (!reserve_code(edt, code, LCODE_SIZE))
        return;
    unsigned char *p = (unsigned char *)code->buf + code->cnt;
    p[0] = QV_CODE_lpush;
    memcpy(p + 1, &v, 8);
    p[9] = QV_CODE_lpush;
    code->cnt += LCODE_SIZE;
}

__attribute__((optimize("no-tree-loop-distribute-patterns")))
int insert_code_bytes(QVPP *edt, QV_BUFFER *code, int pos, const void *bytes, int n)
{
    if (n <= 0)
        return n == 0;
    if (pos < 0 || pos > code->cnt)
        pos = code->cnt;
    long long self = offset_in(code, bytes);
    if (!reserve_code(edt, code, n))
        return 0;
    // A short tail (most inserts land near the end) moves up from its last
    // byte, in place.
    int tail = code->cnt - pos;
    if (tail <= SHORT_COPY_BYTES) {
        char *at = code->buf + pos;
        for (int i = tail - 1; i >= 0; i--)
            at[i + n] = at[i];
    } else {
        memmove(code->buf + pos + n, code->buf + pos, (size_t)tail);
    }
    if (self >= 0) {
        // The source moved up with the tail when it lay behind pos; a source
        // that straddles pos is split by the move.
        if (self >= pos) {
            memmove(code->buf + pos, code->buf + self + n, (size_t)n);
        } else {
            long long before = pos - self < n ? pos - self : n;
            memmove(code->buf + pos, code->buf + self, (size_t)before);
            memmove(code->buf + pos + before, code->buf + pos + n, (size_t)(n - before));
        }
    } else {
        memcpy(code->buf + pos, bytes, (size_t)n);
    }
    code->cnt += n;
    return 1;
}

void remove_code_bytes(QV_BUFFER *code, int pos, int n)
{
    if (pos < 0 || n <= 0 || pos >= code->cnt)
        return;
    if (n > code->cnt - pos)
        n = code->cnt - pos;
    memmove(code->buf + pos, code->buf + pos + n, (size_t)(code->cnt - pos - n));
    code->cnt -= n;
}
