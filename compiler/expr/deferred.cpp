/* deferred.cpp - the deferred side-effect buffers and their flush.
 *
 * pre_plusMem collects prefix increments in source order, after_plusMem
 * postfix increments with the newest entry in front, alloca_Mem the
 * discarded left operands of `,` (and hoisted alloca calls), askMem the code
 * of `?:` expressions. A level takes a DEFER_MARK before its operand; a
 * flush moves only what each buffer gained since the mark, so nested levels
 * flush their own entries first and the buffers behave as stacks.
 *
 * Layout after a flush (the mark's code position is the insertion point):
 *     alloca code | prefix increments | conditional code | own code | postfix
 * Because the newest postfix entry stands in front of after_plusMem, the
 * bytes gained since a mark are the buffer's first bytes.
 *
 * The trap: a flush must never lose bytes. When the code was cut back below
 * the mark (a folded constant), the hoisted code goes to the code's end.
 */
#include <string.h>
#include "compiler/front.h"

#define LOC_DEFERRED_GROWTH     0

void take_defer_mark(QVPP *edt, QV_BUFFER *code, DEFER_MARK *mark)
{
    mark->preCnt = edt->pre_plusMem.cnt;
    mark->codePos = code->cnt;
    mark->afterCnt = edt->after_plusMem.cnt;
    mark->allocaCnt = edt->alloca_Mem.cnt;
    mark->askCnt = edt->askMem.cnt;
}

int append_deferred_code(QVPP *edt, QV_BUFFER *buffer, const void *bytes, int n, int toFront)
{
    if (n <= 0)
        return n == 0;
    if ((long long)buffer->cnt + n > buffer->len) {
        int step = n > EMIT_DEFER_GROWTH ? n : EMIT_DEFER_GROWTH;
        if (buffer->len >= MEM_MAX_SIZE ||
            !QV_growRealloc(&buffer->buf, buffer->cnt, &buffer->len, step, 1, EMIT_DEFER_GROWTH) ||
            buffer->cnt + n > buffer->len) {
            QV_compile_err(1111, edt, LOC_DEFERRED_GROWTH, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
    }
    if (toFront) {
        if (buffer->cnt > 0)
            memmove(buffer->buf + n, buffer->buf, (size_t)buffer->cnt);
        memcpy(buffer->buf, bytes, (size_t)n);
    } else {
        memcpy(buffer->buf + buffer->cnt, bytes, (size_t)n);
    }
    buffer->cnt += n;
    return 1;
}

/* Inserts what buffer gained since count at the code position at (or at the
 * end when the code is shorter) and cuts the buffer back to count. */
static void move_gain_into_code(QVPP *edt, QV_BUFFER *code, QV_BUFFER *buffer, int count, int at)
{
    if (count < 0 || buffer->cnt <= count)
        return;
    int n = buffer->cnt - count;
    if (at > code->cnt)
        at = code->cnt;
    if (at < 0)
        at = 0;
    insert_code_bytes(edt, code, at, buffer->buf + count, n);
    buffer->cnt = count;
}

void flush_deferred_code(QVPP *edt, QV_BUFFER *code, const DEFER_MARK *mark, int keepAlloca)
{
    move_gain_into_code(edt, code, &edt->askMem, mark->askCnt, mark->codePos);
    move_gain_into_code(edt, code, &edt->pre_plusMem, mark->preCnt, mark->codePos);
    if (!keepAlloca)
        move_gain_into_code(edt, code, &edt->alloca_Mem, mark->allocaCnt, mark->codePos);
    QV_BUFFER *after = &edt->after_plusMem;
    if (mark->afterCnt >= 0 && after->cnt > mark->afterCnt) {
        int n = after->cnt - mark->afterCnt;
        emit_code_bytes(edt, code, after->buf, n);
        if (after->cnt > n)
            memmove(after->buf, after->buf + n, (size_t)(after->cnt - n));
        after->cnt -= n;
    }
}

/* Length of the compare the code ends with (1, or 6 for the struct
 * compares), 0 when it does not end with one. */
static int trailing_compare_length(const QV_BUFFER *code)
{
    if (code->cnt <= 0)
        return 0;
    int op = (unsigned char)code->buf[code->cnt - 1];
    if (!QV_vm_is_compare(op))
        return 0;
    if (op == QV_CODE_structcmpeq || op == QV_CODE_structcmpne)
        return code->cnt >= ICODE_SIZE && (unsigned char)code->buf[code->cnt - ICODE_SIZE] == op
                   ? ICODE_SIZE : 0;
    return 1;
}

void flush_deferred_code_keep_compare(QVPP *edt, QV_BUFFER *code, const DEFER_MARK *mark)
{
    if (edt->pre_plusMem.cnt <= mark->preCnt && edt->after_plusMem.cnt <= mark->afterCnt &&
        edt->alloca_Mem.cnt <= mark->allocaCnt && edt->askMem.cnt <= mark->askCnt)
        return;
    int n = trailing_compare_length(code);
    if (n == 0 || code->cnt - n < mark->codePos) {
        flush_deferred_code(edt, code, mark, 0);
        return;
    }
    unsigned char compare[ICODE_SIZE];
    memcpy(compare, code->buf + code->cnt - n, (size_t)n);
    code->cnt -= n;
    flush_deferred_code(edt, code, mark, 0);
    emit_code_bytes(edt, code, compare, n);
}
