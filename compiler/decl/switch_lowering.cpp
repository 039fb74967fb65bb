/* switch_lowering.cpp - switch, case and default: the case rows of each
 * open switch and the lowering of a switch into range tests with jump
 * tables and a compare chain.
 *
 * The body is compiled once at its place P; then it is cut out, the
 * dispatch code is written at P and the body appended behind it, so that
 * everything the body recorded moves on by the dispatch size D: its break
 * operands, its case rows and default label, the continue operands of an
 * enclosing loop, labels and gotos, the table operands of nested switches,
 * and the exit, join and asm marks. Jump-table entries are relative (target
 * minus the position of the switch instruction's count field) and are
 * written once the final layout is known.
 *
 * Ranges: the sorted values form a run while each exceeds the previous one
 * by at most 10; a run of 3 or more rows gets a bounds test (value - lo
 * unsigned above hi - lo leaves it) and a table of hi - lo + 1 entries,
 * holes going to default or to the end. The other rows are compared one by
 * one. A 64-bit switch value keeps its width: its tests are 64-bit and its
 * table index is the low word of the difference, which the bounds test has
 * checked.
 */
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/decl/statement_private.h"

#define RANGE_MAX_STEP          10
#define RANGE_MIN_ROWS          3
/* The saved body and the dispatch's position lists take the stack up to
 * these sizes (taken once the body is compiled, so nested switches do not
 * pile them up); larger ones go to the heap. */
#define STACK_BODY_BYTES        1024
#define STACK_LIST_INTS         64

typedef struct CASE_ROW {
    int low;
    int label;
    int high;
} CASE_ROW;
static_assert(sizeof(CASE_ROW) == CASE_ROW_INTS * sizeof(int), "case row layout");

static long long row_value(const CASE_ROW *r)
{
    return (long long)(((unsigned long long)(unsigned int)r->high << 32) | (unsigned int)r->low);
}

int compare_case_values(const void *a, const void *b)
{
    int x = *(const int *)a, y = *(const int *)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

/* Ascending by value; equal values keep their source order. */
static int compare_rows32(const void *a, const void *b)
{
    int r = compare_case_values(a, b);
    if (r)
        return r;
    int x = ((const CASE_ROW *)a)->label, y = ((const CASE_ROW *)b)->label;
    return x < y ? -1 : x > y ? 1 : 0;
}

static int compare_rows64(const void *a, const void *b)
{
    long long x = row_value((const CASE_ROW *)a), y = row_value((const CASE_ROW *)b);
    if (x != y)
        return x < y ? -1 : 1;
    int p = ((const CASE_ROW *)a)->label, q = ((const CASE_ROW *)b)->label;
    return p < q ? -1 : p > q ? 1 : 0;
}

static CASE_ROW *case_rows(CASE_STRUCT *cs)
{
    return (CASE_ROW *)cs->ptr;
}

/* ------------------------------------------------------------------------
 * Case-initialisation list
 */
int note_case_initialization(QVPP *edt, int entry)
{
    if (edt->case_cnt < 0 || edt->pcase == NULL)
        return 1;
    CASE_STRUCT *cs = edt->pcase + edt->case_cnt;
    if (cs->initCnt >= cs->initLen &&
        !QV_growRealloc(&cs->initptr, cs->initCnt, &cs->initLen, 16, sizeof(int), 0)) {
        QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    cs->initptr[cs->initCnt++] = entry;
    return 1;
}

void trim_case_initialization(QVPP *edt)
{
    if (edt->case_cnt < 0 || edt->pcase == NULL)
        return;
    CASE_STRUCT *cs = edt->pcase + edt->case_cnt;
    while (cs->initCnt > 0) {
        if (cs->initptr[--cs->initCnt] == -1)
            break;
    }
}

/* The locals whose initialisation a label skips: the entries back to the
 * most recent block marker. */
static void check_skipped_initializations(QVPP *edt, CASE_STRUCT *cs, int errNo)
{
    for (int i = cs->initCnt - 1; i >= 0; i--) {
        int e = cs->initptr[i];
        if (e == -1)
            break;
        if (e < 0) {
            int rec = e & 0x7FFFFFFF;
            if (!edt->for_cnt && rec > 0 && rec < edt->qv_stable_cnt)
                CLS_PARA_STATE(edt, rec, QV_VSTATE_valued);
            continue;
        }
        if (e > 0 && e < edt->qv_stable_cnt && !IS_PARA_STATE(edt, e, QV_VSTATE_static))
            QV_compile_err(errNo, edt, e, LOC_STMT_SYNTAX, 0, 0, QV_LINE_ERR);
    }
}

/* ------------------------------------------------------------------------
 * case and default
 */
static int take_label_colon(QVPP *edt, STATEMENT_STATE *st)
{
    int at = 0;
    if (peek_token(st->tokens, *st->pos, st->end, &at) == ':' && !is_double_colon(st->tokens, at, st->end)) {
        take_char(edt, st, ':');
        return 1;
    }
    report_missing_before(edt, st->tokens, *st->pos, st->end, ':', LOC_STMT_MISSING);
    return 0;
}

int compile_case_label(QVPP *edt, STATEMENT_STATE *st)
{
    QV_BUFFER *code = st->code;
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    int trueMark = edt->oneCnt, falseMark = edt->zeroCnt;
    QV_VAR_ATTR value;
    memset(&value, 0, sizeof value);
    unsigned char next = 0;
    int start = code->cnt;
    int kind = compile_assign_expression(edt, code, st->tokens, st->pos, st->end, &st->running,
                                         &value, &next, 0);
    int n = code->cnt - start;
    const unsigned char *b = (const unsigned char *)code->buf + start;
    int isConst = kind == QV_EXPIS_const ||
                  (n == ICODE_SIZE && b[0] == QV_CODE_ipush) || (n == LCODE_SIZE && b[0] == QV_CODE_lpush);
    long long v = value.vInt64;
    if (value.varType != QV_VAR_int64 && value.varType != QV_VAR_uint64) {
        if (n == ICODE_SIZE && b[0] == QV_CODE_ipush)
            v = QV_vm_get_int(b + 1);
        else
            v = value.vInt;
        if (value.varType == QV_VAR_uchar && value.varStructpos != QV_VTYPE_bool)
            v &= 0xFF;
        else if (value.varType == QV_VAR_ushort)
            v &= 0xFFFF;
        else if (value.varType == QV_VAR_uint)
            v &= 0xFFFFFFFFLL;
        else if (value.varType == QV_VAR_char)
            v = (signed char)v;
        else if (value.varType == QV_VAR_short)
            v = (short)v;
    } else if (n == LCODE_SIZE && b[0] == QV_CODE_lpush) {
        v = QV_vm_get_int64(b + 1);
    }
    /* only the constant is used: its code and side effects are dropped */
    code->cnt = start;
    edt->pre_plusMem.cnt = mark.preCnt;
    edt->after_plusMem.cnt = mark.afterCnt;
    edt->alloca_Mem.cnt = mark.allocaCnt;
    edt->askMem.cnt = mark.askCnt;
    edt->oneCnt = trueMark;
    edt->zeroCnt = falseMark;
    edt->incdec_code_tail = -1;
    take_label_colon(edt, st);
    if (!isConst) {
        QV_compile_err(2051, edt, QV_KEYWORD_case, 0, 0, 0, QV_LINE_ERR);
        return STMT_NEXT;
    }
    if (value.varStars || value.varType > QV_VAR_uint64) {
        QV_compile_err(2052, edt, (intptr_t)&value, LOC_STMT_SYNTAX, 0, 0, QV_LINE_ERR);
        return STMT_NEXT;
    }
    if (edt->case_cnt < 0) {
        QV_compile_err(2046, edt, QV_KEYWORD_case, LOC_STMT_SYNTAX, 0, 0, QV_LINE_ERR);
        return STMT_NEXT;
    }
    CASE_STRUCT *cs = edt->pcase + edt->case_cnt;
    CASE_ROW *rows = case_rows(cs);
    int wide = rows[0].low == CASE_WIDTH_64;
    int low = (int)(unsigned int)(unsigned long long)v;
    int high = (int)((unsigned long long)v >> 32);
    if (!wide) {
        /* the low word is the value; it must stand for the constant */
        if (high != 0 && high != (low >> 31)) {
            QV_VAR_ATTR shown = value;
            shown.vInt64 = v;
            QV_compile_err(4178, edt, (intptr_t)&shown, 0, 0, 0, QV_LINE_ERR);
        }
        high = low >> 31;
    }
    for (int i = 1; i < cs->cnt; i++) {
        if (rows[i].low == low && (!wide || rows[i].high == high)) {
            QV_compile_err(2196, edt, low, 0, 0, 0, QV_LINE_ERR);
            break;
        }
    }
    if (cs->cnt >= cs->Len &&
        !QV_growRealloc(&cs->ptr, cs->cnt, &cs->Len, 16, sizeof(CASE_ROW), 0)) {
        QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return STMT_ABORT;
    }
    rows = case_rows(cs);
    rows[cs->cnt].low = low;
    rows[cs->cnt].high = high;
    rows[cs->cnt].label = code->cnt;
    cs->cnt++;
    mark_join(st);
    check_skipped_initializations(edt, cs, 2360);
    return STMT_NEXT;
}

int compile_default_label(QVPP *edt, STATEMENT_STATE *st)
{
    take_label_colon(edt, st);
    if (edt->case_cnt < 0) {
        QV_compile_err(2046, edt, QV_KEYWORD_default, LOC_STMT_SYNTAX, 0, 0, QV_LINE_ERR);
        return STMT_NEXT;
    }
    CASE_STRUCT *cs = edt->pcase + edt->case_cnt;
    if (cs->defaultpos != 0) {
        QV_compile_err(2048, edt, QV_KEYWORD_default, LOC_STMT_SYNTAX, 0, 0, QV_LINE_ERR);
        return STMT_NEXT;
    }
    cs->defaultpos = st->code->cnt;
    mark_join(st);
    check_skipped_initializations(edt, cs, 2361);
    return STMT_NEXT;
}

/* ------------------------------------------------------------------------
 * The dispatch code
 */
typedef struct DISPATCH {
    QVPP *edt;
    QV_BUFFER *code;
    int *frame;
    int var;                    /* the variable holding the switch value */
    int wide;                   /* 64-bit value */
} DISPATCH;

static void push_value(DISPATCH *d, int var)
{
    emit_var_address(d->edt, d->code, var);
    emit_op(d->edt, d->code, d->wide ? QV_CODE_lload : QV_CODE_iload);
}

static void push_constant(DISPATCH *d, long long v)
{
    if (d->wide)
        emit_lpush(d->edt, d->code, v);
    else
        emit_op_int(d->edt, d->code, QV_CODE_ipush, (int)v);
}

/* One range: bounds test and table; the position of the bounds je, the
 * position of the switch's count field and its first table index. */
static int emit_range(DISPATCH *d, long long lo, long long hi, int *countField, int *firstEntry)
{
    QVPP *edt = d->edt;
    QV_BUFFER *code = d->code;
    int var = d->var;
    long long w = hi - lo;
    if (lo != 0) {
        push_value(d, d->var);
        if (d->wide) {
            emit_lpush(edt, code, (long long)(0ULL - (unsigned long long)lo));
            emit_op(edt, code, QV_CODE_ladd);
        } else {
            emit_add_constant(edt, code, (int)(0U - (unsigned int)lo));
        }
        var = alloc_local_temp(edt, d->frame, d->wide ? 8 : 4);
        emit_var_address(edt, code, var);
        emit_op(edt, code, d->wide ? QV_CODE_lstore : QV_CODE_istore);
        emit_op(edt, code, QV_CODE_pop);
    }
    push_value(d, var);
    push_constant(d, w);
    emit_op(edt, code, d->wide ? QV_CODE_ulcmpgt : QV_CODE_uicmpgt);
    int je = emit_op_int(edt, code, QV_CODE_je, 0);
    /* the index: the low word of the difference, which the test bounds */
    emit_var_address(edt, code, var);
    emit_op(edt, code, QV_CODE_iload);
    *firstEntry = edt->func_caseCnt;
    int switchPos = code->cnt;
    unsigned char ins[10];
    ins[0] = QV_CODE_switch;
    QV_vm_set_int(ins + 1, 4 * edt->func_caseCnt);
    QV_vm_set_int(ins + 5, (int)(w + 1));
    ins[9] = QV_CODE_switch;
    if (!emit_code_bytes(edt, code, ins, 10))
        return -1;
    *countField = switchPos + 5;
    if (edt->func_switchCnt >= edt->func_switchLen &&
        !QV_growRealloc(&edt->func_switchPtr, edt->func_switchCnt, &edt->func_switchLen, 64,
                        sizeof(int), 0)) {
        QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    edt->func_switchPtr[edt->func_switchCnt++] = switchPos + 1;
    int entries = (int)(w + 1);
    if (edt->func_caseCnt + entries > edt->func_caseLen &&
        !QV_growRealloc(&edt->func_casePtr, edt->func_caseCnt, &edt->func_caseLen, entries + 64,
                        sizeof(int), 0)) {
        QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    memset(edt->func_casePtr + edt->func_caseCnt, 0, (size_t)entries * sizeof(int));
    edt->func_caseCnt += entries;
    return je;
}

/* ------------------------------------------------------------------------
 * switch
 */
typedef struct SWITCH_SAVE {
    int continueCnt;
    int labelCnt, gotoCnt;
    int switchCnt;
    int caseBufCnt;
} SWITCH_SAVE;

static int open_case_record(QVPP *edt, int wide)
{
    if (edt->case_cnt + 1 >= edt->case_tal) {
        int old = edt->case_tal;
        if (!grow_case_lists(edt)) {
            QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        memset(edt->pcase + old, 0, (size_t)(edt->case_tal - old) * sizeof(CASE_STRUCT));
    }
    CASE_STRUCT *cs = edt->pcase + edt->case_cnt + 1;
    memset(cs, 0, sizeof *cs);
    cs->ptr = (int *)malloc(16 * sizeof(CASE_ROW));
    if (cs->ptr == NULL) {
        QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    cs->Len = 16;
    case_rows(cs)[0].low = wide ? CASE_WIDTH_64 : CASE_WIDTH_32;
    case_rows(cs)[0].label = 0;
    case_rows(cs)[0].high = 0;
    cs->cnt = 1;
    edt->case_cnt++;
    return 1;
}

static void close_case_record(QVPP *edt)
{
    if (edt->case_cnt < 0)
        return;
    CASE_STRUCT *cs = edt->pcase + edt->case_cnt;
    free(cs->ptr);
    free(cs->initptr);
    memset(cs, 0, sizeof *cs);
    edt->case_cnt--;
}

int open_break_list(QVPP *edt);
int close_break_list(QVPP *edt, QV_BUFFER *code, int target);

/* Moves every position the body recorded by delta. */
static void move_body_records(QVPP *edt, STATEMENT_STATE *st, const SWITCH_SAVE *save, int bodyStart,
                              int switchEnd, int delta)
{
    FOR_STRUCT *br = edt->pbreak + edt->break_cnt;
    for (int i = 1; i < br->cnt; i++)
        br->ptr[i] += delta;
    if (edt->continue_cnt >= 0) {
        FOR_STRUCT *cr = edt->pcontinue + edt->continue_cnt;
        for (int i = save->continueCnt; i < cr->cnt; i++)
            if (cr->ptr[i] >= bodyStart)
                cr->ptr[i] += delta;
    }
    for (int i = save->labelCnt; i < edt->labelgoto.lcnt; i++)
        edt->labelgoto.labelptr[i].cmemPos += delta;
    for (int i = save->gotoCnt; i < edt->labelgoto.gcnt; i++)
        edt->labelgoto.gotoptr[i].cmemPos += delta;
    for (int i = save->switchCnt; i < switchEnd; i++)
        edt->func_switchPtr[i] += delta;
    CASE_STRUCT *cs = edt->pcase + edt->case_cnt;
    CASE_ROW *rows = case_rows(cs);
    for (int i = 1; i < cs->cnt; i++)
        rows[i].label += delta;
    if (cs->defaultpos)
        cs->defaultpos += delta;
    STATEMENT_CONTEXT *c = st->context;
    if (c) {
        if (c->exit_end >= bodyStart)
            c->exit_end += delta;
        if (c->join_end >= bodyStart)
            c->join_end += delta;
        if (c->asm_end >= bodyStart)
            c->asm_end += delta;
    }
    edt->incdec_code_tail = -1;
}

int compile_switch_statement(QVPP *edt, STATEMENT_STATE *st)
{
    QV_BUFFER *code = st->code;
    unsigned char *t = st->tokens;
    if (!take_char(edt, st, '('))
        QV_compile_err(2060, edt, QV_KEYWORD_switch, 0, '(', LOC_STMT_MISSING, QV_LINE_ERR);
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    int start = code->cnt;
    QV_VAR_ATTR value;
    memset(&value, 0, sizeof value);
    unsigned char next = 0;
    int layer = -1;
    int startPos = *st->pos, startLine = edt->lineNo;
    int rowMark = edt->localDestructormem.cnt;
    int kind = compile_comma_expression(edt, code, t, st->pos, st->end, &st->running, &value, &next, 0);
    if (value.varType == QV_VAR_typedef) {
        code->cnt = start;
        *st->pos = startPos;
        edt->lineNo = startLine;
        layer = open_scope_layer(edt);
        if (layer < 0)
            return STMT_ABORT;
        compile_condition_declaration(edt, t, st->pos, st->end, code, &st->running, st->funcRecord,
                                      st->context, &value, startPos, startLine);
        kind = QV_EXPIS_addr;
    }
    if (!take_char(edt, st, ')'))
        report_missing_before(edt, t, *st->pos, st->end, ')', LOC_STMT_MISSING);
    if (value.varType >= QV_VAR_struct && value.varType <= QV_VAR_class && value.varStars == 0)
        convert_object_to_bool_or_int(edt, &st->running, code, start, &value, &kind, 0);
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, &value, code);
    int wide = 0;
    if (value.varStars || value.varType > QV_VAR_uint64 || kind == QV_EXPIS_noval) {
        QV_VAR_ATTR shown = value;
        shown.varParapos = 0;
        QV_compile_err(2450, edt, QV_KEYWORD_switch, (intptr_t)&shown, 0, 0, QV_LINE_ERR);
    } else if (value.varType == QV_VAR_int64 || value.varType == QV_VAR_uint64) {
        wide = 1;
    } else if (value.varType != QV_VAR_int && value.varType != QV_VAR_uint) {
        narrow_constant_to_int(code, &value, kind);
    }
    flush_deferred_code(edt, code, &mark, 0);

    /* The switch variable: a variable read just now is read again by the
     * dispatch; any other value goes into a local of its own. */
    int var = 0;
    int loadOp = wide ? QV_CODE_lload : QV_CODE_iload;
    if (code->cnt - start >= 7) {
        const unsigned char *b = (const unsigned char *)code->buf + code->cnt - 7;
        if (b[6] == loadOp && b[5] == b[0] &&
            (b[0] == QV_CODE_autopush || b[0] == QV_CODE_argpush || b[0] == QV_CODE_globalpush)) {
            int operand = QV_vm_get_int(b + 1);
            var = b[0] == QV_CODE_autopush ? (int)(QV_ISVAR_LOCAL | (unsigned int)operand)
                  : b[0] == QV_CODE_argpush ? (int)(QV_ISVAR_ARG | (unsigned int)operand)
                                            : operand;
            code->cnt -= 7;
        }
    }
    if (var == 0) {
        var = alloc_local_temp(edt, &st->running, wide ? 8 : 4);
        emit_var_address(edt, code, var);
        emit_op(edt, code, wide ? QV_CODE_lstore : QV_CODE_istore);
        emit_op(edt, code, QV_CODE_pop);
    }
    /* the temporaries of the value end before the dispatch */
    if (layer < 0)
        emit_temporary_destructors(edt, &st->running, code, rowMark);

    SWITCH_SAVE save;
    save.continueCnt = edt->continue_cnt >= 0 ? edt->pcontinue[edt->continue_cnt].cnt : 0;
    save.labelCnt = edt->labelgoto.lcnt;
    save.gotoCnt = edt->labelgoto.gcnt;
    save.switchCnt = edt->func_switchCnt;
    save.caseBufCnt = edt->cacnt;
    if (!open_break_list(edt))
        return STMT_ABORT;
    if (!open_case_record(edt, wide)) {
        close_break_list(edt, code, 0);
        return STMT_ABORT;
    }
    int bodyStart = code->cnt;
    compile_sub_statement(edt, st, STMT_KIND_IF, NULL);
    int bodyLen = code->cnt - bodyStart;
    int result = STMT_DONE;
    unsigned char *body = NULL;
    int bodyOnHeap = bodyLen > STACK_BODY_BYTES;
    if (bodyLen > 0) {
        body = bodyOnHeap ? (unsigned char *)malloc((size_t)bodyLen)
                          : (unsigned char *)alloca((size_t)bodyLen);
        if (body == NULL) {
            QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
            close_case_record(edt);
            close_break_list(edt, code, code->cnt);
            return STMT_ABORT;
        }
        memcpy(body, code->buf + bodyStart, (size_t)bodyLen);
    }
    code->cnt = bodyStart;
    int bodySwitchEnd = edt->func_switchCnt;

    CASE_STRUCT *cs = edt->pcase + edt->case_cnt;
    int rowCount = cs->cnt - 1;
    CASE_ROW *rows = case_rows(cs) + 1;
    if (rowCount > 1)
        qsort(rows, (size_t)rowCount, sizeof(CASE_ROW), wide ? compare_rows64 : compare_rows32);

    /* Runs of close values. */
    edt->cacnt = save.caseBufCnt;
    int i = 0;
    while (i < rowCount) {
        int j = i + 1;
        while (j < rowCount &&
               (unsigned long long)(row_value(&rows[j]) - row_value(&rows[j - 1])) <= RANGE_MAX_STEP &&
               row_value(&rows[j]) >= row_value(&rows[j - 1]))
            j++;
        if (j - i >= RANGE_MIN_ROWS) {
            if (edt->cacnt >= edt->case_len &&
                !QV_growRealloc(&edt->pCaseBuf, edt->cacnt, &edt->case_len, 16, sizeof(CASEDATA), 0)) {
                QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
                result = STMT_ABORT;
                goto fail;
            }
            edt->pCaseBuf[edt->cacnt].cabin = i;
            edt->pCaseBuf[edt->cacnt].caend = j;
            edt->cacnt++;
        }
        i = j;
    }

    {
        DISPATCH d = { edt, code, &st->running, var, wide };
        int rangeCount = edt->cacnt - save.caseBufCnt;
        int *countFields = NULL, *firstEntries = NULL, *compareJumps = NULL;
        /* One block: the count fields and first entries of the ranges, then
         * the compare jumps of the rows. */
        int *lists = NULL;
        int listInts = rangeCount * 2 + rowCount;
        int listsOnHeap = listInts > STACK_LIST_INTS;
        if (listInts > 0) {
            lists = listsOnHeap ? (int *)malloc((size_t)listInts * sizeof(int))
                                : (int *)alloca((size_t)listInts * sizeof(int));
            if (lists == NULL) {
                QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
                result = STMT_ABORT;
                goto fail;
            }
        }
        if (rangeCount > 0) {
            countFields = lists;
            firstEntries = countFields + rangeCount;
        }
        if (rowCount > 0) {
            compareJumps = lists + rangeCount * 2;
            for (int k = 0; k < rowCount; k++)
                compareJumps[k] = -1;
        }
        int prevJe = -1;
        int ok = 1;
        for (int r = 0; r < rangeCount && ok; r++) {
            CASEDATA *range = edt->pCaseBuf + save.caseBufCnt + r;
            if (prevJe >= 0)
                patch_jump(code, prevJe, code->cnt);
            prevJe = emit_range(&d, row_value(&rows[range->cabin]), row_value(&rows[range->caend - 1]),
                                &countFields[r], &firstEntries[r]);
            ok = prevJe >= 0;
        }
        if (ok && prevJe >= 0)
            patch_jump(code, prevJe, code->cnt);
        /* What falls out of the dispatch lands on the body's first byte
         * when the final jump would go there: then that jump, and every
         * compare whose case starts the body, is left out (a jump to the
         * next instruction is not written). */
        CASE_STRUCT *cur = edt->pcase + edt->case_cnt;
        int fallTarget = cur->defaultpos ? cur->defaultpos : bodyLen == 0 ? bodyStart : -1;
        int fallsIntoBody = fallTarget == bodyStart;
        /* Compares for the rows outside the ranges. */
        int rangeIndex = 0;
        for (int k = 0; k < rowCount && ok; k++) {
            while (rangeIndex < rangeCount && edt->pCaseBuf[save.caseBufCnt + rangeIndex].caend <= k)
                rangeIndex++;
            if (rangeIndex < rangeCount && edt->pCaseBuf[save.caseBufCnt + rangeIndex].cabin <= k)
                continue;
            if (k > 0 && row_value(&rows[k]) == row_value(&rows[k - 1]))
                continue;
            if (fallsIntoBody && rows[k].label == bodyStart)
                continue;
            push_value(&d, var);
            push_constant(&d, row_value(&rows[k]));
            emit_op(edt, code, wide ? QV_CODE_lcmpeq : QV_CODE_icmpeq);
            compareJumps[k] = emit_op_int(edt, code, QV_CODE_je, 0);
            ok = compareJumps[k] >= 0;
        }
        int finalJump = !ok ? -1 : fallsIntoBody ? 0 : emit_open_jump(edt, code);
        if (finalJump < 0 || !ok) {
            if (listsOnHeap)
                free(lists);
            result = STMT_ABORT;
            goto fail;
        }
        int delta = code->cnt - bodyStart;
        if (bodyLen > 0 && !emit_code_bytes(edt, code, body, bodyLen)) {
            if (listsOnHeap)
                free(lists);
            result = STMT_ABORT;
            goto fail;
        }
        move_body_records(edt, st, &save, bodyStart, bodySwitchEnd, delta);
        int switchEnd = code->cnt;
        cs = edt->pcase + edt->case_cnt;
        rows = case_rows(cs) + 1;
        int target0 = cs->defaultpos ? cs->defaultpos : switchEnd;
        /* Table entries, now that the layout is final. */
        for (int r = 0; r < rangeCount; r++) {
            CASEDATA *range = edt->pCaseBuf + save.caseBufCnt + r;
            long long lo = row_value(&rows[range->cabin]);
            int k = range->cabin;
            int entries = (int)(row_value(&rows[range->caend - 1]) - lo + 1);
            for (int e = 0; e < entries; e++) {
                long long v = lo + e;
                while (k < range->caend && row_value(&rows[k]) < v)
                    k++;
                int target = (k < range->caend && row_value(&rows[k]) == v) ? rows[k].label : target0;
                edt->func_casePtr[firstEntries[r] + e] = target - countFields[r];
            }
        }
        for (int k = 0; k < rowCount; k++)
            if (compareJumps[k] >= 0)
                patch_jump(code, compareJumps[k], rows[k].label);
        if (finalJump > 0)
            patch_jump(code, finalJump, target0);
        if (listsOnHeap)
            free(lists);
        if (close_break_list(edt, code, switchEnd) || cs->defaultpos == 0)
            mark_join(st);
        if (bodyOnHeap)
            free(body);
        close_case_record(edt);
        edt->cacnt = save.caseBufCnt;
        close_scope_layer(edt, layer);
        return STMT_DONE;
    }
fail:
    if (bodyOnHeap)
        free(body);
    close_case_record(edt);
    close_break_list(edt, code, code->cnt);
    edt->cacnt = save.caseBufCnt;
    close_scope_layer(edt, layer);
    return result;
}
