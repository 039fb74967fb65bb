/* comma_level.cpp - the comma operator.
 *
 * Each left operand is evaluated for its effects only: its value is
 * dropped, its own deferred increments are flushed into its code, and that
 * code moves to alloca_Mem, the hoisted code that the enclosing flush puts
 * in front of the whole expression (so a, b runs a, then b, then whatever
 * uses b). Only the last operand stays in place and gives the value.
 *
 * A struct, union, class or enumeration left operand may have an
 * operator, : the right operand is then compiled once as a probe, silently,
 * and everything the probe changed is put back before the built-in comma
 * goes on.
 */
#include <stdlib.h>
#include "compiler/expr/levels.h"
#include "compiler/expr/level_code.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/pending.h"

#define LOC_COMMA               1179

static int byte_at(const unsigned char *t, int p, int end) { return p >= 0 && p < end ? t[p] : 0; }

static int next_token(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    unsigned char uu = 0;
    *pos = sget_nextchar_fast(edt, tokens, *pos, end, &uu);
    return *pos;
}

/* What the probe of the right operand may change. */
typedef struct PROBE_STATE {
    int code, pre, after, alloca, ask, zero, one, line, pos, frame, nowr, tail;
} PROBE_STATE;

static void probe_save(QVPP *edt, QV_BUFFER *code, int pos, const int *frame, PROBE_STATE *s)
{
    s->code = code->cnt;
    s->pre = edt->pre_plusMem.cnt;
    s->after = edt->after_plusMem.cnt;
    s->alloca = edt->alloca_Mem.cnt;
    s->ask = edt->askMem.cnt;
    s->zero = edt->zeroCnt;
    s->one = edt->oneCnt;
    s->line = edt->lineNo;
    s->pos = pos;
    s->frame = frame ? *frame : 0;
    s->nowr = edt->nowr_warn;
    s->tail = edt->incdec_code_tail;
}

static void probe_restore(QVPP *edt, QV_BUFFER *code, int *pos, int *frame, const PROBE_STATE *s)
{
    code->cnt = s->code;
    /* A postfix entry goes in front of after_plusMem: drop what the probe
     * put there by moving the older entries back down. */
    int added = edt->after_plusMem.cnt - s->after;
    if (added > 0) {
        memmove(edt->after_plusMem.buf, edt->after_plusMem.buf + added, (size_t)s->after);
        edt->after_plusMem.cnt = s->after;
    }
    edt->pre_plusMem.cnt = s->pre;
    edt->alloca_Mem.cnt = s->alloca;
    edt->askMem.cnt = s->ask;
    edt->zeroCnt = s->zero;
    edt->oneCnt = s->one;
    edt->lineNo = s->line;
    *pos = s->pos;
    if (frame)
        *frame = s->frame;
    edt->nowr_warn = s->nowr;
    edt->incdec_code_tail = s->tail;
}

/* An operator function for `left, right`: 1 when its call was compiled. */
static int try_comma_operator(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                              int *frame, QV_VAR_ATTR *attr, int *kind, int leftStart)
{
    PROBE_STATE s;
    probe_save(edt, code, *pos, frame, &s);
    edt->nowr_warn = 2;
    QV_VAR_ATTR right;
    memset(&right, 0, sizeof right);
    unsigned char next = 0;
    int rkind = compile_assign_expression(edt, code, tokens, pos, end, frame, &right, &next, 0);
    edt->nowr_warn = s.nowr;
    if (rkind != QV_EXPIS_noval &&
        resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_pot),
                                    leftStart, s.code, attr, kind, &right, rkind, 0, NULL, -1))
        return 1;
    probe_restore(edt, code, pos, frame, &s);
    return 0;
}

int compile_comma_expression(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                             int *frame, QV_VAR_ATTR *attr, unsigned char *next, int keepLists)
{
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    int start = code->cnt;
    int zeroMark = edt->zeroCnt, oneMark = edt->oneCnt;
    unsigned char n = 0;
    int kind = compile_assign_expression(edt, code, tokens, pos, end, frame, attr, &n, keepLists);
    int commas = 0;
    int p = next_token(edt, tokens, pos, end);
    while (byte_at(tokens, p, end) == ',') {
        commas++;
        *pos = p + 1;
        if (kind == QV_EXPIS_noval) {
            QV_compile_err(2059, edt, (intptr_t)",", 0, 0, LOC_COMMA, QV_LINE_ERR);
        } else {
            if (lv_is_reference(attr))
                dereference_one_level(edt, code, attr, &kind);
            materialize_condition(edt, code, zeroMark, oneMark, frame, attr);
            if (lv_is_overloadable(attr) &&
                try_comma_operator(edt, code, tokens, pos, end, frame, attr, &kind, start)) {
                p = next_token(edt, tokens, pos, end);
                continue;
            }
            discard_expression_value(edt, code, attr, kind);
            flush_deferred_code(edt, code, &mark, 1);
            if (code->cnt > mark.codePos) {
                append_deferred_code(edt, &edt->alloca_Mem, code->buf + mark.codePos,
                                     code->cnt - mark.codePos, 0);
                code->cnt = mark.codePos;
            }
            if (edt->incdec_code_tail > mark.codePos)
                edt->incdec_code_tail = -1;
        }
        take_defer_mark(edt, code, &mark);
        start = code->cnt;
        zeroMark = edt->zeroCnt;
        oneMark = edt->oneCnt;
        memset(attr, 0, sizeof *attr);
        kind = compile_assign_expression(edt, code, tokens, pos, end, frame, attr, &n, 0);
        if (kind == QV_EXPIS_noval) {
            /* The missing operand is reported once; the expression goes on
             * as the constant 0. */
            QV_compile_err(2059, edt, (intptr_t)",", 0, 0, LOC_COMMA, QV_LINE_ERR);
            emit_zero_constant(edt, code, attr, &kind);
        }
        p = next_token(edt, tokens, pos, end);
    }
    if (commas && kind == QV_EXPIS_const)
        kind = QV_EXPIS_val;
    if (next)
        *next = (unsigned char)byte_at(tokens, p, end);
    return kind;
}
