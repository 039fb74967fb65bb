/* control_flow.cpp - the statements that steer control: if/else, while,
 * do, for (with the range form), break, continue, goto, return and asm.
 *
 * Conditions compile through the comma level; a condition either ends in a
 * compare that gets a `je` taken when it is false, or leaves short-circuit
 * exits in the jump lists (the true exits are sent to the branch, the false
 * exits wait for the end of the branch). Forward jumps are written open and
 * patched once their target is known.
 *
 * Constant conditions cost no code and nothing is ever moved: a false
 * constant branch is compiled behind a `jmp` over it and cut away again
 * when it defines no label and no case label (a goto or a switch may enter
 * it); every list that the branch could have added to (break and continue
 * operands, gotos, nested switch tables, the exit and join marks) is set
 * back to its count before the branch. A true constant drops its test; a
 * dead else part is handled like a false branch.
 *
 * Temporaries of a condition end with it, on both of its paths: their
 * destructors are emitted where the branch starts and again where its
 * false exit lands. Objects of a statement's own scope (a for header, a
 * declaration condition) end with the statement; a while condition's
 * object with every test.
 *
 * Reachability decides what a function may run off (statement_private.h):
 * break, continue, return and goto end reachable code; a jump in
 * unreachable code is not emitted, so `return 1; break;` in a switch makes
 * no join at the switch's end.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/decl/statement_private.h"

enum { COND_VALUE = 0, COND_FALSE = 1, COND_TRUE = 2 };

typedef struct COND_STATE {
    DEFER_MARK mark;
    int trueMark;               /* oneCnt and zeroCnt before the condition */
    int falseMark;
    int codeStart;
    int jumpPos;                /* je operand of the false branch; -1: exits in the lists */
    int constant;               /* COND_* */
    int layer;                  /* separator of a declaration condition's layer, -1 none */
    int kind;
    int rowMark;                /* localDestructormem.cnt before the condition */
    char *tempRows;             /* destructor rows of the condition's temporaries, taken out */
    int tempLen;                /* of the list: run on the true path and on the false one */
    QV_VAR_ATTR attr;
} COND_STATE;

/* The lists one branch may add to, for cutting the branch away again. */
typedef struct FLOW_SNAPSHOT {
    int codeEnd;
    int breakCnt, continueCnt;
    int labelCnt, gotoCnt;
    int switchCnt, caseCnt;
    int caseRows, defaultPos;
    int exitEnd, joinEnd, asmEnd;
} FLOW_SNAPSHOT;

/* ------------------------------------------------------------------------
 * Snapshots of the recorded positions
 */
static void take_snapshot(QVPP *edt, STATEMENT_STATE *st, FLOW_SNAPSHOT *s)
{
    s->codeEnd = st->code->cnt;
    s->breakCnt = edt->break_cnt >= 0 ? edt->pbreak[edt->break_cnt].cnt : 0;
    s->continueCnt = edt->continue_cnt >= 0 ? edt->pcontinue[edt->continue_cnt].cnt : 0;
    s->labelCnt = edt->labelgoto.lcnt;
    s->gotoCnt = edt->labelgoto.gcnt;
    s->switchCnt = edt->func_switchCnt;
    s->caseCnt = edt->func_caseCnt;
    s->caseRows = edt->case_cnt >= 0 ? edt->pcase[edt->case_cnt].cnt : 0;
    s->defaultPos = edt->case_cnt >= 0 ? edt->pcase[edt->case_cnt].defaultpos : 0;
    s->exitEnd = st->context ? st->context->exit_end : 0;
    s->joinEnd = st->context ? st->context->join_end : 0;
    s->asmEnd = st->context ? st->context->asm_end : 0;
}

/* 1 when code compiled since the snapshot may be entered other than from
 * the top: a label, a case label or a default label was defined. */
static int entered_from_outside(QVPP *edt, const FLOW_SNAPSHOT *s)
{
    if (edt->labelgoto.lcnt > s->labelCnt)
        return 1;
    if (edt->case_cnt >= 0 && (edt->pcase[edt->case_cnt].cnt > s->caseRows ||
                               edt->pcase[edt->case_cnt].defaultpos != s->defaultPos))
        return 1;
    return 0;
}

static void cut_back(QVPP *edt, STATEMENT_STATE *st, const FLOW_SNAPSHOT *s)
{
    st->code->cnt = s->codeEnd;
    if (edt->break_cnt >= 0 && edt->pbreak[edt->break_cnt].cnt > s->breakCnt)
        edt->pbreak[edt->break_cnt].cnt = s->breakCnt;
    if (edt->continue_cnt >= 0 && edt->pcontinue[edt->continue_cnt].cnt > s->continueCnt)
        edt->pcontinue[edt->continue_cnt].cnt = s->continueCnt;
    if (edt->labelgoto.gcnt > s->gotoCnt)
        edt->labelgoto.gcnt = s->gotoCnt;
    if (edt->func_switchCnt > s->switchCnt)
        edt->func_switchCnt = s->switchCnt;
    if (edt->func_caseCnt > s->caseCnt)
        edt->func_caseCnt = s->caseCnt;
    if (st->context) {
        st->context->exit_end = s->exitEnd;
        st->context->join_end = s->joinEnd;
        st->context->asm_end = s->asmEnd;
    }
    edt->incdec_code_tail = -1;
}

/* ------------------------------------------------------------------------
 * Loop lists: entry 0 keeps the destructor-list mark
 */
static int open_list(QVPP *edt, FOR_STRUCT **array, int *count, int *capacity, int grow)
{
    if (*count + 1 >= *capacity) {
        int old = *capacity;
        if (!(grow ? grow_break_lists(edt) : grow_continue_lists(edt))) {
            QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        memset(*array + old, 0, (size_t)(*capacity - old) * sizeof(FOR_STRUCT));
    }
    FOR_STRUCT *row = *array + *count + 1;
    // A closed row keeps its block for the next loop of that depth.
    if (row->ptr == NULL || row->Len < 1) {
        free(row->ptr);
        row->ptr = (int *)malloc(16 * sizeof(int));
        if (row->ptr == NULL) {
            row->Len = 0;
            QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        row->Len = 16;
    }
    row->cnt = 1;
    row->ptr[0] = edt->localDestructormem.cnt;
    (*count)++;
    return 1;
}

int open_break_list(QVPP *edt)
{
    return open_list(edt, &edt->pbreak, &edt->break_cnt, &edt->break_tal, 1);
}

int open_continue_list(QVPP *edt)
{
    return open_list(edt, &edt->pcontinue, &edt->continue_cnt, &edt->continue_tal, 0);
}

/* Patches the jumps of the innermost list to target and closes it; the
 * number of jumps it held. The row's block stays for reuse (freed with the
 * lists at the end of the compile). */
static int close_list(QV_BUFFER *code, FOR_STRUCT *array, int *count, int target)
{
    if (*count < 0)
        return 0;
    FOR_STRUCT *row = array + *count;
    int jumps = row->cnt - 1;
    for (int i = 1; i < row->cnt; i++)
        patch_jump(code, row->ptr[i], target);
    row->cnt = 0;
    (*count)--;
    return jumps > 0 ? jumps : 0;
}

int close_break_list(QVPP *edt, QV_BUFFER *code, int target)
{
    return close_list(code, edt->pbreak, &edt->break_cnt, target);
}

int close_continue_list(QVPP *edt, QV_BUFFER *code, int target)
{
    return close_list(code, edt->pcontinue, &edt->continue_cnt, target);
}

static int append_jump(QVPP *edt, FOR_STRUCT *row, int operand)
{
    if (row->cnt >= row->Len) {
        if (!QV_growRealloc(&row->ptr, row->cnt, &row->Len, 16, sizeof(int), 0)) {
            QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
    }
    row->ptr[row->cnt++] = operand;
    return 1;
}

static int open_loop(QVPP *edt)
{
    if (!open_break_list(edt))
        return 0;
    if (!open_continue_list(edt)) {
        close_list(NULL, edt->pbreak, &edt->break_cnt, 0);
        return 0;
    }
    return 1;
}

/* ------------------------------------------------------------------------
 * Conditions
 */
static long long attr_constant_value(const QV_VAR_ATTR *a, const unsigned char *push, int is8)
{
    if (is8) {
        long long v = QV_vm_get_int64(push + 1);
        if (a->varType == QV_VAR_double && a->varStars == 0) {
            double d;
            memcpy(&d, &v, 8);
            return d != 0.0;
        }
        return v != 0;
    }
    int v = QV_vm_get_int(push + 1);
    if (a->varType == QV_VAR_float && a->varStars == 0) {
        float f;
        memcpy(&f, &v, 4);
        return f != 0.0f;
    }
    return v != 0;
}

/* Takes the rows of the condition's temporaries out of the list and emits
 * them on the true path, where the code stands now; 0 after C1111. */
static int end_condition_temporaries(QVPP *edt, int *frame, QV_BUFFER *code, COND_STATE *c)
{
    QV_BUFFER *list = &edt->localDestructormem;
    if (c->layer >= 0 || list->cnt <= c->rowMark)
        return 1;
    int n = list->cnt - c->rowMark;
    c->tempRows = (char *)malloc((size_t)n);
    if (!c->tempRows) {
        QV_compile_err(1111, edt, LOC_STMT_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    memcpy(c->tempRows, list->buf, (size_t)n);
    c->tempLen = n;
    emit_temporary_destructors(edt, frame, code, c->rowMark);
    return 1;
}

/* The condition's temporaries on its false path, where the code stands. */
static void emit_false_path_temporaries(QVPP *edt, int *frame, QV_BUFFER *code, COND_STATE *c)
{
    if (c->tempLen <= 0)
        return;
    QV_BUFFER view;
    view.buf = c->tempRows;
    view.cnt = c->tempLen;
    view.len = c->tempLen;
    emit_destructor_list(edt, frame, code, &view, 0);
}

static void free_condition(COND_STATE *c)
{
    free(c->tempRows);
    c->tempRows = NULL;
    c->tempLen = 0;
}

/* Objects of a statement's own scope (a for header, a condition
 * declaration): destroyed at its end, or dropped when that is unreachable
 */
static void end_scope_objects(QVPP *edt, STATEMENT_STATE *st, int *frame, int mark)
{
    QV_BUFFER *list = &edt->localDestructormem;
    if (list->cnt <= mark)
        return;
    if (position_unreachable(st)) {
        memmove(list->buf, list->buf + (list->cnt - mark), (size_t)mark);
        list->cnt = mark;
    } else {
        emit_temporary_destructors(edt, frame, st->code, mark);
    }
}

/* The constant a condition's code is made of, as COND_*. */
static int condition_constant(QVPP *edt, QV_BUFFER *code, COND_STATE *c)
{
    if (edt->oneCnt != c->trueMark || edt->zeroCnt != c->falseMark)
        return COND_VALUE;
    int n = code->cnt - c->codeStart;
    const unsigned char *b = (const unsigned char *)code->buf + c->codeStart;
    if (n == ICODE_SIZE && b[0] == QV_CODE_ipush && b[5] == QV_CODE_ipush)
        return attr_constant_value(&c->attr, b, 0) ? COND_TRUE : COND_FALSE;
    if (n == LCODE_SIZE && b[0] == QV_CODE_lpush && b[9] == QV_CODE_lpush)
        return attr_constant_value(&c->attr, b, 1) ? COND_TRUE : COND_FALSE;
    return COND_VALUE;
}

/* Compiles a condition up to `closing` (`)`, or `;` in a for). With
 * wantJump the false branch is emitted (for a run-time value) and constants
 * are recognised. 0 after C1111. */
static int compile_condition(QVPP *edt, STATEMENT_STATE *st, int keyword, int closing,
                             int wantJump, int *frame, COND_STATE *c)
{
    unsigned char *t = st->tokens;
    QV_BUFFER *code = st->code;
    memset(c, 0, sizeof *c);
    c->layer = -1;
    c->jumpPos = -1;
    c->rowMark = edt->localDestructormem.cnt;
    if (closing == ')' && !take_char(edt, st, '('))
        QV_compile_err(2060, edt, keyword, 0, '(', LOC_STMT_MISSING, QV_LINE_ERR);
    take_defer_mark(edt, code, &c->mark);
    c->trueMark = edt->oneCnt;
    c->falseMark = edt->zeroCnt;
    c->codeStart = code->cnt;
    int startPos = *st->pos, startLine = edt->lineNo;
    unsigned char next = 0;
    if (peek_token(t, *st->pos, st->end, NULL) == closing) {
        report_missing_before(edt, t, *st->pos, st->end, closing, LOC_STMT_MISSING);
        emit_zero_constant(edt, code, &c->attr, &c->kind);
    } else {
        c->kind = compile_comma_expression(edt, code, t, st->pos, st->end, frame, &c->attr, &next, 1);
        if (c->attr.varType == QV_VAR_typedef) {
            /* a declaration: compiled again as one, in a layer of its own */
            code->cnt = c->codeStart;
            edt->pre_plusMem.cnt = c->mark.preCnt;
            edt->after_plusMem.cnt = c->mark.afterCnt;
            edt->alloca_Mem.cnt = c->mark.allocaCnt;
            edt->askMem.cnt = c->mark.askCnt;
            edt->oneCnt = c->trueMark;
            edt->zeroCnt = c->falseMark;
            *st->pos = startPos;
            edt->lineNo = startLine;
            c->layer = open_scope_layer(edt);
            if (c->layer < 0)
                return 0;
            compile_condition_declaration(edt, t, st->pos, st->end, code, frame, st->funcRecord,
                                          st->context, &c->attr, startPos, startLine);
            c->kind = QV_EXPIS_addr;
        }
    }
    if (!take_char(edt, st, closing))
        report_missing_before(edt, t, *st->pos, st->end, closing, LOC_STMT_MISSING);
    if (c->attr.varType >= QV_VAR_struct && c->attr.varType <= QV_VAR_class && c->attr.varStars == 0)
        convert_object_to_bool_or_int(edt, frame, code, c->codeStart, &c->attr, &c->kind, 1);
    if (c->kind == QV_EXPIS_addr)
        load_lvalue(edt, &c->attr, code);
    flush_deferred_code_keep_compare(edt, code, &c->mark);
    if (!wantJump)
        return 1;
    c->constant = condition_constant(edt, code, c);
    if (c->constant != COND_VALUE)
        return 1;
    if (edt->oneCnt == c->trueMark && edt->zeroCnt == c->falseMark) {
        c->jumpPos = emit_conditional_jump(edt, code, &c->attr, 0);
        if (c->jumpPos < 0)
            return 0;
    } else {
        patch_true_exits_here(edt, code, c->trueMark, c->falseMark);
        c->jumpPos = -1;
    }
    return end_condition_temporaries(edt, frame, code, c);
}

/* Sends the condition's false branch to target. */
static void patch_condition_false(QVPP *edt, QV_BUFFER *code, COND_STATE *c, int target)
{
    if (c->jumpPos >= 0)
        patch_jump(code, c->jumpPos, target);
    else
        patch_false_exits(edt, code, c->trueMark, c->falseMark, target);
}

/* A false constant that is kept (a loop whose body must still compile):
 * its test is emitted as for a value. */
static int emit_constant_test(QVPP *edt, QV_BUFFER *code, COND_STATE *c)
{
    c->jumpPos = emit_conditional_jump(edt, code, &c->attr, 0);
    c->constant = COND_VALUE;
    return c->jumpPos >= 0;
}

/* ------------------------------------------------------------------------
 * if / else
 */
/* 1 when the statement ahead is `;` or `{ }`: an else part that needs no
 * jump over it. */
static int empty_statement_ahead(STATEMENT_STATE *st)
{
    int at = 0;
    int c = peek_token(st->tokens, *st->pos, st->end, &at);
    if (c == ';')
        return 1;
    return c == '{' && peek_token(st->tokens, at + 1, st->end, NULL) == '}';
}
int compile_if_statement(QVPP *edt, STATEMENT_STATE *st)
{
    QV_BUFFER *code = st->code;
    COND_STATE c;
    if (!compile_condition(edt, st, QV_KEYWORD_if, ')', 1, &st->running, &c))
        return STMT_ABORT;
    FLOW_SNAPSHOT snap;
    int skipJump = -1;
    if (c.constant != COND_VALUE)
        code->cnt = c.codeStart;
    if (c.constant == COND_FALSE) {
        take_snapshot(edt, st, &snap);
        skipJump = emit_open_jump(edt, code);
        if (skipJump < 0)
            return STMT_ABORT;
    }
    compile_sub_statement(edt, st, STMT_KIND_IF, NULL);
    int removed = 0;
    if (c.constant == COND_FALSE && !entered_from_outside(edt, &snap)) {
        cut_back(edt, st, &snap);
        removed = 1;
    }
    int branchFalls = !position_unreachable(st);
    int hasElse = match_keyword_token(edt, st->tokens, st->pos, st->end, QV_KEYWORD_else, 0);
    if (!hasElse) {
        if (c.constant == COND_VALUE) {
            int over = c.tempLen > 0 && branchFalls ? emit_open_jump(edt, code) : -1;
            patch_condition_false(edt, code, &c, code->cnt);
            emit_false_path_temporaries(edt, &st->running, code, &c);
            if (over >= 0)
                patch_jump(code, over, code->cnt);
            mark_join(st);
        } else if (c.constant == COND_FALSE && !removed) {
            patch_jump(code, skipJump, code->cnt);
            mark_join(st);
        }
    } else if (c.constant == COND_TRUE) {
        /* the else part is dead */
        FLOW_SNAPSHOT dead;
        take_snapshot(edt, st, &dead);
        int over = branchFalls ? emit_open_jump(edt, code) : -1;
        compile_sub_statement(edt, st, STMT_KIND_ELSE, NULL);
        if (!entered_from_outside(edt, &dead)) {
            cut_back(edt, st, &dead);
        } else if (over >= 0) {
            patch_jump(code, over, code->cnt);
            mark_join(st);
        }
    } else {
        int over = -1;
        if (!removed && branchFalls && (c.tempLen > 0 || !empty_statement_ahead(st))) {
            over = emit_open_jump(edt, code);
            if (over < 0)
                return STMT_ABORT;
        }
        if (c.constant == COND_VALUE) {
            patch_condition_false(edt, code, &c, code->cnt);
            emit_false_path_temporaries(edt, &st->running, code, &c);
        } else if (!removed) {
            patch_jump(code, skipJump, code->cnt);
        }
        int elseStart = code->cnt;
        FLOW_SNAPSHOT elseSnap;
        take_snapshot(edt, st, &elseSnap);
        compile_sub_statement(edt, st, STMT_KIND_ELSE, NULL);
        if (over >= 0 && code->cnt == elseStart && c.constant == COND_VALUE && c.jumpPos >= 0 &&
            c.tempLen == 0 &&
            !entered_from_outside(edt, &elseSnap) && edt->labelgoto.gcnt == elseSnap.gotoCnt) {
            /* the else part compiled to nothing: no jump over it */
            code->cnt = over - 1;
            patch_jump(code, c.jumpPos, code->cnt);
            mark_join(st);
        } else if (over >= 0) {
            patch_jump(code, over, code->cnt);
            mark_join(st);
        } else if (code->cnt == elseStart) {
            mark_join(st);
        }
    }
    free_condition(&c);
    end_scope_objects(edt, st, &st->running, c.rowMark);
    close_scope_layer(edt, c.layer);
    return STMT_DONE;
}

/* ------------------------------------------------------------------------
 * Loops
 */
static void compile_loop_body(QVPP *edt, STATEMENT_STATE *st, int kind, int *frame)
{
    if (edt->for_cnt < 255)
        edt->for_cnt++;
    compile_sub_statement(edt, st, kind, frame);
    if (edt->for_cnt > 0)
        edt->for_cnt--;
}

int compile_while_statement(QVPP *edt, STATEMENT_STATE *st)
{
    QV_BUFFER *code = st->code;
    int loopStart = code->cnt;
    emit_op(edt, code, QV_CODE_forbegin);
    COND_STATE c;
    if (!compile_condition(edt, st, QV_KEYWORD_while, ')', 1, &st->running, &c))
        return STMT_ABORT;
    int endless = c.constant == COND_TRUE;
    if (endless)
        code->cnt = loopStart;
    else if (c.constant == COND_FALSE && !emit_constant_test(edt, code, &c))
        return STMT_ABORT;
    if (!open_loop(edt))
        return STMT_ABORT;
    /* The object a declaration condition makes is made again for every
     * test: break and continue leave it, and it ends after the body and
     * on the false exit. */
    QV_BUFFER *list = &edt->localDestructormem;
    int declared = c.layer >= 0 && list->cnt > c.rowMark;
    if (declared) {
        edt->pbreak[edt->break_cnt].ptr[0] = c.rowMark;
        edt->pcontinue[edt->continue_cnt].ptr[0] = c.rowMark;
    }
    compile_loop_body(edt, st, STMT_KIND_LOOP, NULL);
    if (declared && !position_unreachable(st) && list->cnt > c.rowMark) {
        QV_BUFFER view;
        view.buf = list->buf;
        view.cnt = list->cnt - c.rowMark;
        view.len = view.cnt;
        emit_destructor_list(edt, &st->running, code, &view, 0);
    }
    int back = emit_op_int(edt, code, QV_CODE_jmp, 0);
    if (back < 0)
        return STMT_ABORT;
    patch_jump(code, back, loopStart);
    if (!endless) {
        emit_op(edt, code, QV_CODE_forend);
        patch_condition_false(edt, code, &c, code->cnt);
        emit_false_path_temporaries(edt, &st->running, code, &c);
        if (declared)
            emit_temporary_destructors(edt, &st->running, code, c.rowMark);
        mark_join(st);
    } else {
        mark_exit(st);
    }
    free_condition(&c);
    close_continue_list(edt, code, loopStart);
    if (close_break_list(edt, code, code->cnt))
        mark_join(st);
    close_scope_layer(edt, c.layer);
    return STMT_DONE;
}

int compile_do_statement(QVPP *edt, STATEMENT_STATE *st)
{
    QV_BUFFER *code = st->code;
    unsigned char *t = st->tokens;
    int loopStart = code->cnt;
    if (!open_loop(edt))
        return STMT_ABORT;
    compile_loop_body(edt, st, STMT_KIND_DO, NULL);
    if (!match_keyword_token(edt, t, st->pos, st->end, QV_KEYWORD_while, 0)) {
        QV_compile_err(2095, edt, QV_KEYWORD_while, LOC_STMT_MISSING, 0, 0, QV_LINE_ERR);
        close_continue_list(edt, code, code->cnt);
        if (close_break_list(edt, code, code->cnt))
            mark_join(st);
        return STMT_DONE;
    }
    int at = 0;
    if (peek_token(t, *st->pos, st->end, &at) != '(')
        QV_compile_err(2060, edt, QV_KEYWORD_while, 0, '(', LOC_STMT_MISSING, QV_LINE_ERR);
    if (close_continue_list(edt, code, code->cnt))
        mark_join(st);
    int conditionDead = position_unreachable(st);
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    int trueMark = edt->oneCnt, falseMark = edt->zeroCnt, start = code->cnt;
    int rowMark = edt->localDestructormem.cnt;
    QV_VAR_ATTR attr;
    memset(&attr, 0, sizeof attr);
    int kind = compile_operand(edt, code, t, st->pos, st->end, &st->running, &attr);
    if (kind == QV_EXPIS_noval && code->cnt == start) {
        QV_compile_err(2059, edt, (intptr_t)")", 0, 0, LOC_STMT_SYNTAX, QV_LINE_ERR);
    } else {
        if (attr.varType >= QV_VAR_struct && attr.varType <= QV_VAR_class && attr.varStars == 0)
            convert_object_to_bool_or_int(edt, &st->running, code, start, &attr, &kind, 1);
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, &attr, code);
        flush_deferred_code_keep_compare(edt, code, &mark);
        COND_STATE c;
        memset(&c, 0, sizeof c);
        c.trueMark = trueMark;
        c.falseMark = falseMark;
        c.codeStart = start;
        c.attr = attr;
        c.layer = -1;
        c.rowMark = rowMark;
        int constant = condition_constant(edt, code, &c);
        if (constant == COND_VALUE && edt->localDestructormem.cnt > rowMark) {
            /* temporaries end on both paths: false exit, their destructors
             * and the jump back on the true path, then theirs again */
            if (edt->oneCnt == trueMark && edt->zeroCnt == falseMark) {
                c.jumpPos = emit_conditional_jump(edt, code, &attr, 0);
                if (c.jumpPos < 0)
                    return STMT_ABORT;
            } else {
                patch_true_exits_here(edt, code, trueMark, falseMark);
                c.jumpPos = -1;
            }
            if (!end_condition_temporaries(edt, &st->running, code, &c))
                return STMT_ABORT;
            int back = emit_op_int(edt, code, QV_CODE_jmp, 0);
            if (back < 0) {
                free_condition(&c);
                return STMT_ABORT;
            }
            patch_jump(code, back, loopStart);
            patch_condition_false(edt, code, &c, code->cnt);
            emit_false_path_temporaries(edt, &st->running, code, &c);
            free_condition(&c);
        } else if (constant != COND_VALUE) {
            code->cnt = start;
            if (constant == COND_TRUE && !conditionDead) {
                int back = emit_op_int(edt, code, QV_CODE_jmp, 0);
                if (back < 0)
                    return STMT_ABORT;
                patch_jump(code, back, loopStart);
                mark_exit(st);
            }
        } else if (edt->oneCnt == trueMark && edt->zeroCnt == falseMark) {
            int je = emit_conditional_jump(edt, code, &attr, 1);
            if (je < 0)
                return STMT_ABORT;
            patch_jump(code, je, loopStart);
        } else {
            patch_true_exits_to(edt, code, trueMark, falseMark, loopStart);
            patch_false_exits_to(edt, code, trueMark, falseMark, code->cnt);
        }
    }
    if (conditionDead)
        mark_exit(st);
    if (close_break_list(edt, code, code->cnt))
        mark_join(st);
    if (!take_char(edt, st, ';'))
        QV_compile_err(2189, edt, QV_KEYWORD_while, LOC_STMT_MISSING, 0, 0, QV_LINE_ERR);
    return STMT_DONE;
}

/* ------------------------------------------------------------------------
 * for, and the range form
 */

/* Pushes the value of the 4-byte variable at varPos. */
static void push_int_var(QVPP *edt, QV_BUFFER *code, int varPos)
{
    emit_var_address(edt, code, varPos);
    emit_op(edt, code, QV_CODE_iload);
}

/* The begin and end pointers of a range for over an array or a class
 * with begin() and end(); 0 when the range is neither (reported). */
typedef struct RANGE_LOOP {
    int beginVar, endVar;
    int elementSize;
    QV_VAR_ATTR element;        /* the element type */
    int iterBegin, iterEnd;     /* iterator objects' records (an iterator class), else 0 */
    int elementTemporary;       /* the element is a class object operator* returned by value */
} RANGE_LOOP;

/* ------------------------------------------------------------------------
 * Range for over an iterator class: the begin and end iterators are
 * objects of hidden records, and the test, the element and the advance are
 * compiled from short token texts naming them (`b != e`, `*b`, `++b`), so
 * that the iterator's operator functions are chosen as in any expression.
 */
enum { RANGE_TEXT_MAX = 32 };

/* A record standing for the object (or, with stars 1, the pointer) at the
 * local slot; 0 after C1111. */
static int hidden_record(QVPP *edt, int cls, int stars, int slot)
{
    int rec = QV_compile_create_variable(edt, QV_KEYW_ClassVar, edt->lineNo, 0, 0);
    if (!rec)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    int kind = QV_var_head(edt, cls)->baseType;
    h->type = stars ? QV_VAR_address : kind;
    h->baseType = kind;
    h->stars = stars;
    h->size = stars ? 4 : QV_get_SIZE_pos(edt, cls);
    h->structPos = cls;
    h->value = slot;
    SET_PARA_STATE(edt, rec, QV_VSTATE_valued);
    return rec;
}

static int put_record_token(unsigned char *t, int n, int rec)
{
    t[n] = QV_HEAD_BYTE_parapos;
    precode_put_i32(t + n + 1, rec);
    return n + 5;
}

/* Compiles the token text as one expression; its result kind. */
static int compile_range_text(QVPP *edt, QV_BUFFER *code, unsigned char *t, int n, int *frame,
                              QV_VAR_ATTR *attr)
{
    memset(t + n, 0, QV_PRECODE_TAIL);
    memset(attr, 0, sizeof *attr);
    int p = 0;
    unsigned char next = 0;
    int line = edt->lineNo;
    int kind = compile_comma_expression(edt, code, t, &p, n, frame, attr, &next, 0);
    edt->lineNo = line;
    return kind;
}

/* An iterator from begin() or end(): an object of an iterator class in a
 * slot of its own (with its destructor row), or a pointer in a slot. */
typedef struct RANGE_ITER {
    int record;                 /* iterator object's hidden record, 0 for a pointer */
    int slot;                   /* the pointer's slot */
    QV_VAR_ATTR attr;           /* the pointer's type */
} RANGE_ITER;

/* Calls begin() or end() on the range through the pointer record, as the
 * expression `range->name()` (overloads, const-ness and bases as in any
 * call). A class by value is the call's own temporary; one returned by
 * reference is copied into a slot of its own, as `auto it = begin()`
 * does; a pointer (or a reference to one) is kept by value. 0 when the
 * result is neither. */
static int range_iterator(QVPP *edt, QV_BUFFER *code, int *frame, int rangeRec, int nameId,
                          RANGE_ITER *out)
{
    memset(out, 0, sizeof *out);
    unsigned char t[RANGE_TEXT_MAX + QV_PRECODE_TAIL];
    int n = put_record_token(t, 0, rangeRec);
    t[n++] = '-';
    t[n++] = '>';
    t[n] = QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(t + n + 1, nameId);
    n += 5;
    t[n++] = '(';
    t[n++] = ')';
    QV_VAR_ATTR it;
    int kind = compile_range_text(edt, code, t, n, frame, &it);
    int isClass = it.varBaseType >= QV_VAR_struct && it.varBaseType <= QV_VAR_class;
    if (isClass && it.varStars == 0 && (it.varState & QV_VSTATE_has_despos)) {
        discard_expression_value(edt, code, &it, kind);
        int cls = it.varStructpos;
        add_destructor_call(edt, cls, &edt->localDestructormem, it.destroyVpos, 0,
                            DESTRUCT_AT_POSITION, 0);
        out->record = hidden_record(edt, cls, 0, it.destroyVpos);
        return out->record != 0;
    }
    if (it.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) {
        if (kind == QV_EXPIS_addr)
            emit_op(edt, code, QV_CODE_iload);
        it.varStars--;
        it.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (it.varStars == 0)
            it.varType = it.varBaseType;
        kind = QV_EXPIS_addr;
    }
    if (isClass && it.varStars == 0 && kind == QV_EXPIS_addr) {
        int cls = complete_class_type(edt, it.varStructpos);
        int size = QV_get_SIZE_pos(edt, cls);
        int src = spill_int_to_temp(edt, code, frame);
        int slot = alloc_local_temp(edt, frame, size > 4 ? size : 4);
        emit_var_address(edt, code, slot);
        push_int_var(edt, code, src);
        emit_copy_to_address(edt, code, frame, cls, cls);
        add_destructor_call(edt, cls, &edt->localDestructormem, slot, 0, DESTRUCT_AT_POSITION, 0);
        out->record = hidden_record(edt, cls, 0, slot);
        return out->record != 0;
    }
    if (it.varStars > 0 && it.varType != QV_VAR_func) {
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, &it, code);
        out->slot = spill_int_to_temp(edt, code, frame);
        out->attr = it;
        out->attr.varParapos = 0;
        return 1;
    }
    discard_expression_value(edt, code, &it, kind);
    return 0;
}

/* The test `b != e` with its false jump; the je operand, or -1. */
static int emit_iterator_test(QVPP *edt, QV_BUFFER *code, int *frame, RANGE_LOOP *r)
{
    unsigned char t[RANGE_TEXT_MAX + QV_PRECODE_TAIL];
    int n = put_record_token(t, 0, r->iterBegin);
    t[n++] = '!';
    t[n++] = '=';
    n = put_record_token(t, n, r->iterEnd);
    QV_VAR_ATTR a;
    int start = code->cnt;
    int kind = compile_range_text(edt, code, t, n, frame, &a);
    if (a.varType >= QV_VAR_struct && a.varType <= QV_VAR_class && a.varStars == 0)
        convert_object_to_bool_or_int(edt, frame, code, start, &a, &kind, 1);
    if (kind == QV_EXPIS_addr)
        load_lvalue(edt, &a, code);
    return emit_conditional_jump(edt, code, &a, 0);
}

/* 1 when the iterator class's operator* returns an object by value (a
 * temporary that becomes the loop variable). */
static int star_gives_object(QVPP *edt, int iterClass)
{
    int holder = iterClass;
    int f = find_class_member(edt, &holder, QV_operator_name(edt, QV_OPERATOR_star), 1, 0);
    for (int guard = 0; f > 0 && f < edt->qv_stable_cnt && guard < 10000; guard++) {
        if (IS_PARA_STATE(edt, f, QV_VSTATE_function)) {
            QV_VAR_ATTR ret;
            QV_compile_parapos_to_pattr(edt, f, &ret);
            return ret.varStars == 0 && !(ret.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar));
        }
        int next = QV_get_Func_Last_pos(edt, f);
        if (next <= 0 || next >= f)
            break;
        f = next;
    }
    return 0;
}

/* `*b` into the element-pointer slot r->beginVar. */
static void store_iterator_element(QVPP *edt, QV_BUFFER *code, int *frame, RANGE_LOOP *r)
{
    unsigned char t[RANGE_TEXT_MAX + QV_PRECODE_TAIL];
    t[0] = '*';
    int n = put_record_token(t, 1, r->iterBegin);
    QV_VAR_ATTR a;
    int kind = compile_range_text(edt, code, t, n, frame, &a);
    r->elementTemporary = a.varStars == 0 && a.varBaseType >= QV_VAR_struct &&
                          a.varBaseType <= QV_VAR_class &&
                          star_gives_object(edt, QV_var_head(edt, r->iterBegin)->structPos);
    if (a.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) {
        if (kind == QV_EXPIS_addr)
            emit_op(edt, code, QV_CODE_iload);
        a.varStars--;
        a.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (a.varStars == 0)
            a.varType = a.varBaseType;
        kind = QV_EXPIS_addr;
    }
    if (kind != QV_EXPIS_addr) {
        /* a value: kept in a slot of its own */
        int size = a.varStars ? 4 : type_size_align(edt, &a, 0, NULL);
        int slot = alloc_local_temp(edt, frame, size > 4 ? size : 4);
        emit_var_address(edt, code, slot);
        emit_typed_store(edt, code, &a, QV_OP_EQU);
        emit_op(edt, code, QV_CODE_pop);
        emit_var_address(edt, code, slot);
    }
    r->element = a;
    r->element.varParapos = 0;
    emit_store_int_to_var(edt, code, r->beginVar);
}

/* `++b`, its value dropped. */
static void advance_iterator(QVPP *edt, QV_BUFFER *code, int *frame, RANGE_LOOP *r)
{
    unsigned char t[RANGE_TEXT_MAX + QV_PRECODE_TAIL];
    t[0] = '+';
    t[1] = '+';
    int n = put_record_token(t, 2, r->iterBegin);
    QV_VAR_ATTR a;
    int kind = compile_range_text(edt, code, t, n, frame, &a);
    discard_expression_value(edt, code, &a, kind);
}

/* 1 when the class has a member function name; else C3312 for begin and
 * C2661 for end. */
static int has_range_member(QVPP *edt, int classRecord, int nameId, int isEnd, QV_VAR_ATTR *range)
{
    int cls = classRecord;
    if (find_class_member(edt, &cls, nameId, 1, 0) > 0)
        return 1;
    if (!isEnd)
        QV_compile_err(3312, edt, (intptr_t)range, 0, 0, 0, QV_LINE_ERR);
    else
        QV_compile_err(2661, edt, classRecord, 1, 0, 0, QV_LINE_ERR);
    return 0;
}

static int prepare_range(QVPP *edt, STATEMENT_STATE *st, int *frame, RANGE_LOOP *r)
{
    QV_BUFFER *code = st->code;
    QV_VAR_ATTR range;
    memset(&range, 0, sizeof range);
    memset(r, 0, sizeof *r);
    DEFER_MARK mark;
    take_defer_mark(edt, code, &mark);
    unsigned char next = 0;
    int kind = compile_comma_expression(edt, code, st->tokens, st->pos, st->end, frame, &range,
                                        &next, 0);
    if (!take_char(edt, st, ')'))
        report_missing_before(edt, st->tokens, *st->pos, st->end, ')', LOC_STMT_MISSING);
    if (range.varType == QV_VAR_array || (range.varBaseType == QV_VAR_array && range.varStars == 0)) {
        int arrayRecord = range.varArypos;
        make_subarray_type(edt, &range, arrayRecord, &r->element, 1);
        r->elementSize = type_size_align(edt, &r->element, 0, NULL);
        int total = range.varBaseSize;
        if (arrayRecord > 0 && arrayRecord < edt->qv_stable_cnt)
            total = QV_get_SIZE_pos(edt, arrayRecord);
        if (r->elementSize <= 0)
            r->elementSize = 1;
        flush_deferred_code(edt, code, &mark, 0);
        r->beginVar = alloc_local_temp(edt, frame, 4);
        emit_store_int_to_var(edt, code, r->beginVar);
        r->endVar = alloc_local_temp(edt, frame, 4);
        push_int_var(edt, code, r->beginVar);
        emit_add_constant(edt, code, total);
        emit_store_int_to_var(edt, code, r->endVar);
        return 1;
    }
    int isClass = range.varBaseType >= QV_VAR_struct && range.varBaseType <= QV_VAR_class &&
                  (range.varStars == 0 || (range.varStars == 1 && (range.varState & QV_VSTATE_refvar)));
    if (isClass && kind == QV_EXPIS_addr) {
        flush_deferred_code(edt, code, &mark, 0);
        int classRecord = complete_class_type(edt, range.varStructpos);
        /* a temporary range lives as long as the loop */
        if (range.varStars == 0 && (range.varState & QV_VSTATE_has_despos) && range.destroyVpos)
            add_destructor_call(edt, classRecord, &edt->localDestructormem, range.destroyVpos, 0,
                                DESTRUCT_AT_POSITION, 0);
        int objectVar = alloc_local_temp(edt, frame, 4);
        if (range.varStars)
            emit_op(edt, code, QV_CODE_iload);
        emit_store_int_to_var(edt, code, objectVar);
        /* the range is named through a pointer that keeps its const-ness */
        int rangeRec = hidden_record(edt, classRecord, 1, objectVar);
        if (!rangeRec)
            return 0;
        if (range.varConst & 1)
            QV_var_head(edt, rangeRec)->constStars = 1;
        QV_VAR_ATTR named = range;
        named.varParapos = 0;
        if (!has_range_member(edt, classRecord, edt->CC_KEYW_begin, 0, &named) ||
            !has_range_member(edt, classRecord, edt->CC_KEYW_end, 1, &named))
            return 0;
        RANGE_ITER b, e;
        if (!range_iterator(edt, code, frame, rangeRec, edt->CC_KEYW_begin, &b) ||
            !range_iterator(edt, code, frame, rangeRec, edt->CC_KEYW_end, &e) ||
            (b.record != 0) != (e.record != 0)) {
            QV_compile_err(3312, edt, (intptr_t)&named, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        if (b.record) {
            r->iterBegin = b.record;
            r->iterEnd = e.record;
            r->beginVar = alloc_local_temp(edt, frame, 4);
            return 1;
        }
        r->beginVar = b.slot;
        r->endVar = e.slot;
        r->element = b.attr;
        r->element.varStars--;
        if (r->element.varStars == 0)
            r->element.varType = r->element.varBaseType;
        r->elementSize = lambda_object_size(edt, &r->element);
        if (!r->elementSize)
            r->elementSize = r->element.varStars ? 4 : type_size_align(edt, &r->element, 0, NULL);
        if (r->elementSize <= 0)
            r->elementSize = 1;
        return 1;
    }
    range.varParapos = 0;
    QV_compile_err(3312, edt, (intptr_t)&range, 0, 0, 0, QV_LINE_ERR);
    return 0;
}

/* Binds the loop variable to the element at the begin pointer. */
static void bind_range_variable(QVPP *edt, STATEMENT_STATE *st, int *frame, RANGE_LOOP *r, int var)
{
    QV_BUFFER *code = st->code;
    QV_VAR_ATTR target;
    QV_compile_parapos_to_pattr(edt, var, &target);
    int varPos = GET_PARA_VALUE(edt, var);
    push_int_var(edt, code, r->beginVar);
    if (target.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) {
        emit_var_address(edt, code, varPos);
        emit_op(edt, code, QV_CODE_istore);
        emit_op(edt, code, QV_CODE_pop);
        SET_PARA_STATE(edt, var, QV_VSTATE_valued);
        return;
    }
    QV_VAR_ATTR value = r->element;
    int classes = target.varStars == 0 && value.varStars == 0 &&
                  target.varBaseType >= QV_VAR_struct && target.varBaseType <= QV_VAR_class &&
                  value.varBaseType >= QV_VAR_struct && value.varBaseType <= QV_VAR_class;
    if (classes && !r->elementTemporary &&
        class_copy_needs_code(edt, target.varStructpos, value.varStructpos)) {
        /* an element object is copied into the variable by its copy
         * constructor (a temporary from operator* becomes the variable) */
        int src = spill_int_to_temp(edt, code, frame);
        emit_var_address(edt, code, varPos);
        push_int_var(edt, code, src);
        emit_copy_to_address(edt, code, frame, target.varStructpos, value.varStructpos);
        SET_PARA_STATE(edt, var, QV_VSTATE_valued);
        return;
    }
    int lambdaBytes = lambda_object_copy_size(edt, &target, &value);
    if (lambdaBytes) {
        /* a capturing lambda's object: its word and closure */
        emit_structload(edt, code, lambdaBytes);
        emit_var_address(edt, code, varPos);
        emit_structstore_pop(edt, code, lambdaBytes);
        SET_PARA_STATE(edt, var, QV_VSTATE_valued);
        return;
    }
    load_lvalue(edt, &value, code);
    int kind = QV_EXPIS_val;
    if (value.varBaseType < QV_VAR_struct || value.varBaseType > QV_VAR_class || value.varStars)
        kind = emit_conversion(edt, &value, &target, code, frame, kind, 0, QV_CONV_ASSIGN);
    emit_var_address(edt, code, varPos);
    emit_typed_store(edt, code, &target, QV_OP_EQU);
    emit_op(edt, code, QV_CODE_pop);
    SET_PARA_STATE(edt, var, QV_VSTATE_valued);
}

int compile_for_statement(QVPP *edt, STATEMENT_STATE *st)
{
    QV_BUFFER *code = st->code;
    unsigned char *t = st->tokens;
    if (!take_char(edt, st, '(')) {
        QV_compile_err(2060, edt, QV_KEYWORD_for, 0, '(', LOC_STMT_MISSING, QV_LINE_ERR);
        return STMT_DONE;
    }
    int sep = open_scope_layer(edt);
    if (sep < 0)
        return STMT_ABORT;
    int savedVar = edt->forvar_parapos;
    edt->forvar_parapos = 0;
    int frame = st->running;
    int headerRows = edt->localDestructormem.cnt, iterationRows = 0;
    if (!take_char(edt, st, ';')) {
        STATEMENT_CONTEXT initContext;
        memset(&initContext, 0, sizeof initContext);
        compile_statements(edt, t, st->pos, st->end, code, &frame, NULL, 0, st->className,
                           &initContext, STMT_MODE_FOR_INIT);
    }
    int rangeVar = edt->forvar_parapos;
    int result = STMT_DONE;
    COND_STATE c;
    memset(&c, 0, sizeof c);
    c.layer = -1;
    c.jumpPos = -1;
    int hasCondition = 0, incPos = -1, incLine = 0, loopStart = 0, rangeExit = -1, declared = 0;
    RANGE_LOOP r;
    memset(&r, 0, sizeof r);
    int rangeOk = 0;
    if (rangeVar > 0) {
        rangeOk = prepare_range(edt, st, &frame, &r);
        emit_op(edt, code, QV_CODE_forbegin);
        loopStart = code->cnt;
        if (rangeOk && r.iterBegin) {
            rangeExit = emit_iterator_test(edt, code, &frame, &r);
            store_iterator_element(edt, code, &frame, &r);
            bind_range_variable(edt, st, &frame, &r, rangeVar);
            hasCondition = 1;
        } else if (rangeOk) {
            push_int_var(edt, code, r.beginVar);
            push_int_var(edt, code, r.endVar);
            emit_op(edt, code, QV_CODE_icmpeq);
            rangeExit = emit_op_int(edt, code, QV_CODE_je, 0);
            bind_range_variable(edt, st, &frame, &r, rangeVar);
            hasCondition = 1;
        }
    } else {
        emit_op(edt, code, QV_CODE_forbegin);
        loopStart = code->cnt;
        if (!take_char(edt, st, ';')) {
            if (!compile_condition(edt, st, QV_KEYWORD_for, ';', 1, &frame, &c)) {
                result = STMT_ABORT;
                goto done;
            }
            if (c.constant == COND_TRUE) {
                code->cnt = loopStart;
            } else {
                if (c.constant == COND_FALSE && !emit_constant_test(edt, code, &c)) {
                    result = STMT_ABORT;
                    goto done;
                }
                hasCondition = 1;
            }
        }
        if (!take_char(edt, st, ')')) {
            incPos = *st->pos;
            incLine = edt->lineNo;
            QV_compile_skip_source_code(edt, t, st->pos, st->end, 3, NULL);
        }
    }
    if (!open_loop(edt)) {
        result = STMT_ABORT;
        goto done;
    }
    /* The object a declaration condition makes is made again for every
     * test and lives through the body and the increment: break leaves it,
     * and it ends before the jump back and on the false exit. */
    declared = c.layer >= 0 && edt->localDestructormem.cnt > c.rowMark;
    if (declared)
        edt->pbreak[edt->break_cnt].ptr[0] = c.rowMark;
    /* a loop variable that is an object of its own ends with every
     * iteration; break and continue leave it too */
    iterationRows = edt->localDestructormem.cnt;
    if (rangeOk && !(GET_PARA_STATE(edt, rangeVar) & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) &&
        QV_var_head(edt, rangeVar)->stars == 0)
        add_destructor_call(edt, QV_var_head(edt, rangeVar)->structPos, &edt->localDestructormem,
                            GET_PARA_VALUE(edt, rangeVar), rangeVar, DESTRUCT_AT_POSITION, 0);
    compile_loop_body(edt, st, STMT_KIND_LOOP, &frame);
    end_scope_objects(edt, st, &frame, iterationRows);
    if (close_continue_list(edt, code, code->cnt))
        mark_join(st);
    if (rangeOk && r.iterBegin) {
        advance_iterator(edt, code, &frame, &r);
    } else if (rangeOk) {
        emit_op_int(edt, code, QV_CODE_ipush, r.elementSize);
        emit_var_address(edt, code, r.beginVar);
        emit_op_bytes(edt, code, QV_CODE_exstore, QV_VAR_int, QV_OP_ADD);
        emit_op(edt, code, QV_CODE_pop);
    }
    if (incPos >= 0) {
        int resume = *st->pos, resumeLine = edt->lineNo;
        *st->pos = incPos;
        edt->lineNo = incLine;
        int incFrame = frame;
        STATEMENT_CONTEXT *ctx = st->context;
        compile_statements(edt, t, st->pos, resume, code, &incFrame, NULL, st->funcRecord,
                           st->className, ctx, STMT_MODE_PAREN);
        if (incFrame > st->blockMax)
            st->blockMax = incFrame;
        *st->pos = resume;
        edt->lineNo = resumeLine;
    }
    if (declared && !position_unreachable(st) && edt->localDestructormem.cnt > c.rowMark) {
        QV_BUFFER view;
        view.buf = edt->localDestructormem.buf;
        view.cnt = edt->localDestructormem.cnt - c.rowMark;
        view.len = view.cnt;
        emit_destructor_list(edt, &frame, code, &view, 0);
    }
    {
        int back = emit_op_int(edt, code, QV_CODE_jmp, 0);
        if (back < 0) {
            result = STMT_ABORT;
            goto done;
        }
        patch_jump(code, back, loopStart);
    }
    emit_op(edt, code, QV_CODE_forend);
    if (!hasCondition) {
        mark_exit(st);
    } else {
        if (rangeExit >= 0) {
            patch_jump(code, rangeExit, code->cnt);
        } else {
            patch_condition_false(edt, code, &c, code->cnt);
            emit_false_path_temporaries(edt, &frame, code, &c);
            if (declared)
                emit_temporary_destructors(edt, &frame, code, c.rowMark);
        }
        mark_join(st);
    }
    if (close_break_list(edt, code, code->cnt))
        mark_join(st);
done:
    free_condition(&c);
    /* the objects of the header end with the loop */
    end_scope_objects(edt, st, &frame, headerRows);
    if (frame > st->blockMax)
        st->blockMax = frame;
    close_scope_layer(edt, c.layer);
    if (edt->toasm_flag)
        add_layer_var_rows(edt, sep);
    close_scope_layer(edt, sep);
    edt->forvar_parapos = savedVar;
    return result;
}

/* ------------------------------------------------------------------------
 * break, continue, goto
 */
int end_simple_statement(QVPP *edt, STATEMENT_STATE *st)
{
    if (!take_char(edt, st, ';'))
        report_missing_before(edt, st->tokens, *st->pos, st->end, ';', LOC_STMT_MISSING);
    return STMT_DONE;
}

int compile_jump_statement(QVPP *edt, STATEMENT_STATE *st, int keyword)
{
    int isBreak = keyword == QV_KEYWORD_break;
    FOR_STRUCT *row = NULL;
    if (isBreak && edt->break_cnt >= 0)
        row = edt->pbreak + edt->break_cnt;
    else if (!isBreak && edt->continue_cnt >= 0)
        row = edt->pcontinue + edt->continue_cnt;
    if (row == NULL) {
        QV_compile_err(2046, edt, keyword, LOC_STMT_SYNTAX, 0, 0, QV_LINE_ERR);
        return end_simple_statement(edt, st);
    }
    if (!position_unreachable(st)) {
        int mark = row->cnt > 0 ? row->ptr[0] : 0;
        if (edt->localDestructormem.cnt > mark) {
            /* the objects of the blocks being left: the rows added since
             * the loop opened, which lie at the front (newest first); the
             * block ends still need them, so a view is emitted */
            QV_BUFFER view;
            view.buf = edt->localDestructormem.buf;
            view.cnt = edt->localDestructormem.cnt - mark;
            view.len = view.cnt;
            emit_destructor_list(edt, &st->running, st->code, &view, 0);
        }
        int jump = emit_open_jump(edt, st->code);
        if (jump < 0)
            return STMT_ABORT;
        /* the list may have moved while the destructors were emitted */
        row = isBreak ? edt->pbreak + edt->break_cnt : edt->pcontinue + edt->continue_cnt;
        if (!append_jump(edt, row, jump))
            return STMT_ABORT;
        mark_exit(st);
    }
    return end_simple_statement(edt, st);
}

int compile_goto_statement(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char k = 0;
    int p = sget_nextchar_fast(edt, st->tokens, *st->pos, st->end, &k);
    if (p >= st->end || k != QV_HEAD_BYTE_VARIABLE || p + 5 > st->end) {
        *st->pos = p;
        if (p < st->end)
            report_token_error(2059, edt, st->tokens, st->pos, st->end, LOC_STMT_SYNTAX, QV_LINE_ERR);
        else
            QV_compile_err(2059, edt, (intptr_t)"goto", 0, 0, LOC_STMT_SYNTAX, QV_LINE_ERR);
        return end_simple_statement(edt, st);
    }
    int name = precode_i32(st->tokens + p + 1);
    *st->pos = p + 5;
    if (!edt->label_flag)
        return end_simple_statement(edt, st);
    int leaves = leave_scopes_for_goto(edt, st->context, &st->running, st->code, name);
    if (leaves < 0) {
        /* no notes of the labels' objects are kept in this body */
        report_unsupported(edt, "goto past objects with destructors", LOC_STMT_UNSUPPORTED);
        return end_simple_statement(edt, st);
    }
    int jump = emit_open_jump(edt, st->code);
    if (jump < 0)
        return STMT_ABORT;
    QV_compile_set_gotopos(edt, name, jump, edt->lineNo);
    if (leaves > 0)
        note_forward_goto(edt, st->context, name, jump);
    mark_exit(st);
    return end_simple_statement(edt, st);
}

/* ------------------------------------------------------------------------
 * return
 */
static int return_opcode(const QV_VAR_ATTR *ret)
{
    if (ret->varStars > 0 || ret->varType == QV_VAR_address)
        return QV_CODE_ret4;
    switch (ret->varType) {
    case QV_VAR_double: return QV_CODE_retd;
    case QV_VAR_float: return QV_CODE_retf;
    case QV_VAR_int64:
    case QV_VAR_uint64: return QV_CODE_ret8;
    case QV_VAR_void: return QV_CODE_ret0;
    default: return QV_CODE_ret4;
    }
}

static int is_class_value(const QV_VAR_ATTR *a)
{
    return a->varStars == 0 && a->varType >= QV_VAR_struct && a->varType <= QV_VAR_class;
}

static int class_has_destructor(QVPP *edt, int cls)
{
    int c = cls;
    return cls > 0 && find_class_member(edt, &c, QV_KEYW_DESTRUCTOR, 1, 1) > 0;
}

/* A returned value that reaches the return type only through a user
 * conversion: a class value through its conversion function, a value of
 * another type through a converting constructor of the returned class
 * (a temporary whose bytes are copied into the result). */
static void convert_return_value(QVPP *edt, QV_BUFFER *code, int *frame, int valueStart,
                                 QV_VAR_ATTR *ret, QV_VAR_ATTR *value, int *kind)
{
    unsigned char savedExplicit = edt->explicit_flag;
    if (is_class_value(value) && !is_class_value(ret)) {
        QV_VAR_ATTR target = *ret;
        edt->explicit_flag = 1;
        resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                    valueStart, code->cnt, value, kind, &target, QV_EXPIS_val, 0,
                                    NULL, 0);
    } else if (is_class_value(ret) && converts_by_constructor(edt, ret, value) &&
               !class_has_destructor(edt, ret->varStructpos)) {
        /* Only for a class without a destructor: the result is a copy of
         * the temporary's bytes, which would be destroyed twice. */
        construct_class_temporary(edt, frame, code, valueStart, ret->varStructpos, value, kind, 0);
        value->varState &= ~QV_VSTATE_has_despos;
    }
    edt->explicit_flag = savedExplicit;
}

/* A lambda without a written return type returns the type of the value
 * of its first return: the value's type with references and top-level
 * const dropped. */
static void deduce_lambda_return_type(QVPP *edt, int func, const QV_VAR_ATTR *value)
{
    VAR_HEAD *h = QV_var_head(edt, func);
    int stars = value->varStars;
    if ((value->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) && stars > 0)
        stars--;
    int kind = value->varType;
    if (kind == QV_VAR_array || value->constStr) {
        stars++;
        kind = QV_VAR_address;
    } else if (stars > 0) {
        kind = QV_VAR_address;
    } else if (kind == QV_VAR_address) {
        kind = value->varBaseType;
    }
    h->type = (unsigned char)kind;
    h->baseType = value->varBaseType;
    h->structPos = value->varStructpos;
    h->stars = (unsigned char)stars;
    h->constStars = 0;
    h->size = value->varBaseSize;
}

/* A lambda object returned through the caller's result slot: one built
 * from a lambda with captures (its function word on the stack), or the
 * bytes of an object of the same lambda. */
static void return_lambda_object(QVPP *edt, STATEMENT_STATE *st, QV_VAR_ATTR *ret,
                                 QV_VAR_ATTR *value, int kind)
{
    QV_BUFFER *code = st->code;
    int size = lambda_result_size(edt, ret);
    /* The result's own lambda: written where it is returned, or an object
     * of it; any other value (another lambda's, a number) has no
     * conversion to it. A lambda's deduced result names the lambda of its
     * discovery compile, a record of its own: there the sizes decide. */
    int strict = !IS_PARA_STATE(edt, st->funcRecord, QV_VSTATE_lamb_func);
    int built = (value->varState & QV_VSTATE_function) && (value->varState & QV_VSTATE_lamb_func) &&
                4 + get_lambda_closure_size(edt, value->varParapos) == size &&
                (!strict || is_lambda_function_of(edt, ret, value->varParapos));
    int copied = !(value->varState & QV_VSTATE_function) && kind == QV_EXPIS_addr &&
                 value->varStars == 1 && 4 + get_lambda_object_closure_size(edt, value) == size &&
                 (!strict || is_lambda_object_of(edt, ret, value));
    if (!built && !copied) {
        edt->has_g_err = LOC_STMT_LAMBDA_RESULT;
        report_conversion_error(edt, ret, value, QV_CONV_RETURN, 2440);
        discard_expression_value(edt, code, value, kind);
        return;
    }
    if (built) {
        if (kind == QV_EXPIS_addr)
            load_lvalue(edt, value, code);
        emit_lambda_closure(edt, code, &st->running, -1, value->varParapos, -3, 0);
    }
    emit_structload(edt, code, size);
    emit_op_int(edt, code, QV_CODE_argpush, takes_this_on_stack(edt, st->funcRecord) ? 4 : 0);
    emit_op(edt, code, QV_CODE_iload);
    emit_op_int(edt, code, QV_CODE_structstore, size);
}

int compile_return_statement(QVPP *edt, STATEMENT_STATE *st)
{
    QV_BUFFER *code = st->code;
    int func = st->funcRecord;
    /* a body whose declaration failed may name no whole record */
    if (func <= 0 || func + VAR_BLANK_HEAD > edt->qv_stable_cnt || EXDATlen(edt, func) < 0 ||
        func + VAR_BLANK_HEAD + EXDATlen(edt, func) > edt->qv_stable_cnt) {
        QV_compile_err(2061, edt, QV_KEYWORD_return, 0, LOC_STMT_SYNTAX, 0, QV_LINE_ERR);
        QV_compile_skip_source_code(edt, st->tokens, st->pos, st->end, 5, NULL);
        take_char(edt, st, ';');
        return STMT_DONE;
    }
    QV_VAR_ATTR ret;
    QV_compile_parapos_to_pattr(edt, func, &ret);
    take_member_result(edt, &ret, func);
    ret.varState &= ~(QV_VSTATE_function | QV_VSTATE_valued);
    ret.varParapos = 0;
    int isVoid = ret.varType == QV_VAR_void && ret.varStars == 0;
    int name = QV_GET_PARA_NAME(edt, func);
    edt->has_no_effect = 0;
    int rowMark = edt->localDestructormem.cnt;
    if (peek_token(st->tokens, *st->pos, st->end, NULL) == ';') {
        if (!isVoid)
            QV_compile_err(2561, edt, func, 0, 0, 0, QV_LINE_ERR);
    } else {
        DEFER_MARK mark;
        take_defer_mark(edt, code, &mark);
        QV_VAR_ATTR *savedTarget = edt->lambAttr;
        edt->lambAttr = &ret;
        QV_VAR_ATTR value;
        memset(&value, 0, sizeof value);
        unsigned char next = 0;
        int valueStart = code->cnt;
        /* an overloaded function's address takes the result's function type */
        int savedReload = edt->reload_func_pos;
        if (ret.varBaseType == QV_VAR_func && ret.varStars == 1)
            edt->reload_func_pos = ret.varArypos;
        /* `return {...}` initialises the result as `T{...}` would, unless
         * the result is an initializer_list object itself. */
        int kind = QV_EXPIS_noval;
        int braced = !isVoid && peek_token(st->tokens, *st->pos, st->end, NULL) == '{' &&
                     !(ret.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) &&
                     !(is_class_value(&ret) && is_initializer_list_class(edt, ret.varStructpos));
        if (braced)
            kind = compile_braced_value(edt, code, st->tokens, st->pos, st->end, &st->running, &ret,
                                        &value);
        else
            kind = compile_comma_expression(edt, code, st->tokens, st->pos, st->end, &st->running,
                                            &value, &next, 0);
        edt->reload_func_pos = savedReload;
        edt->lambAttr = savedTarget;
        if (!(ret.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) && kind != QV_EXPIS_noval &&
            !(ret.varType == QV_VAR_void && ret.varStars == 0))
            convert_return_value(edt, code, &st->running, valueStart, &ret, &value, &kind);
        /* An object whose conversion function yields the result's class:
         * that result is moved into the caller's object. */
        if (!isVoid && is_class_value(&ret) && is_class_value(&value) &&
            value.varStructpos != ret.varStructpos)
            convert_to_class_by_function(edt, &st->running, code, valueStart, &value, &kind, &ret, 0);
        /* A lambda's result that is a lambda with captures is a lambda
         * object: the function word and the closure, through a result slot. */
        int closureResult = get_lambda_object_closure_size(edt, &value) > 0 ||
                            ((value.varState & QV_VSTATE_lamb_func) &&
                             get_lambda_closure_size(edt, value.varParapos) > 0);
        if (isVoid && edt->lamb_no_retFlag && closureResult &&
            IS_PARA_STATE(edt, func, QV_VSTATE_lamb_func)) {
            if (deduce_lambda_object_result(edt, func, &value)) {
                QV_compile_parapos_to_pattr(edt, func, &ret);
                ret.varState &= ~(QV_VSTATE_function | QV_VSTATE_valued);
                ret.varParapos = 0;
                isVoid = 0;
            } else {
                report_unsupported(edt, "returned lambda object", 37);
                discard_expression_value(edt, code, &value, kind);
                memset(&value, 0, sizeof value);
                value.varType = value.varBaseType = QV_VAR_void;
                kind = QV_EXPIS_noval;
            }
        } else if (isVoid && edt->lamb_no_retFlag && IS_PARA_STATE(edt, func, QV_VSTATE_lamb_func) &&
            (value.varType != QV_VAR_void || value.varStars)) {
            /* A value that failed with a diagnostic deduces int: with no
             * type the calls of the lambda would each report again. */
            if (value.varType == QV_VAR_none && value.varStars == 0 && edt->lineErr > 0) {
                value.varType = value.varBaseType = QV_VAR_int;
                value.varBaseSize = 4;
            }
            deduce_lambda_return_type(edt, func, &value);
            QV_compile_parapos_to_pattr(edt, func, &ret);
            ret.varState &= ~(QV_VSTATE_function | QV_VSTATE_valued);
            ret.varParapos = 0;
            isVoid = 0;
        }
        if (isVoid) {
            if (value.varType != QV_VAR_void || value.varStars) {
                int number = name == QV_KEYW_CONSTRUCTOR ? 2534 : name == QV_KEYW_DESTRUCTOR ? 2577 : 2562;
                QV_compile_err(number, edt, func, 0, 0, 0, QV_LINE_ERR);
            }
            discard_expression_value(edt, code, &value, kind);
        } else if (lambda_result_size(edt, &ret) > 0) {
            return_lambda_object(edt, st, &ret, &value, kind);
        } else if (is_class_value(&ret) && is_class_value(&value)) {
            int size = ret.varBaseSize;
            int slot = takes_this_on_stack(edt, func) ? 4 : 0;
            /* A temporary of the class (a call's result, `T(args)`) is moved
             * into the result object and not destroyed. */
            int moved = kind == QV_EXPIS_addr && value.varParapos == 0 && value.destroyVpos != 0 &&
                        value.varStructpos == ret.varStructpos;
            if (moved)
                value.varState &= ~QV_VSTATE_has_despos;
            if (!moved && kind == QV_EXPIS_addr &&
                class_copy_needs_code(edt, ret.varStructpos, value.varStructpos)) {
                /* Copy construction into the caller's result object. */
                if (check_return_conversion(edt, &ret, &value, kind) == 0) {
                    int src = spill_int_to_temp(edt, code, &st->running);
                    emit_op_int(edt, code, QV_CODE_argpush, slot);
                    emit_op(edt, code, QV_CODE_iload);
                    emit_var_address(edt, code, src);
                    emit_op(edt, code, QV_CODE_iload);
                    int dst = emit_copy_to_address(edt, code, &st->running, ret.varStructpos,
                                                   value.varStructpos);
                    emit_var_address(edt, code, dst);
                    emit_op(edt, code, QV_CODE_iload);
                }
            } else if (check_return_conversion(edt, &ret, &value, kind) == 0) {
                if (kind == QV_EXPIS_addr)
                    emit_structload(edt, code, size);
                emit_op_int(edt, code, QV_CODE_argpush, slot);
                emit_op(edt, code, QV_CODE_iload);
                emit_op_int(edt, code, QV_CODE_structstore, size);
            }
        } else if (ret.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) {
            /* A local itself, not an object reached through it (`*this`,
             * `*p`): its pointer level is the record's own. */
            if (kind != QV_EXPIS_addr ||
                (value.varParapos > 0 && IS_PARA_VAR_LOCAL(edt, value.varParapos) &&
                 !(value.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) &&
                 QV_var_head(edt, value.varParapos)->stars == value.varStars))
                QV_compile_err(4172, edt, 0, 0, 0, 0, QV_LINE_ERR);
        } else {
            if (kind == QV_EXPIS_addr)
                load_lvalue(edt, &value, code);
            /* a lambda object for a function pointer of another convention
             * returns its adapter */
            take_lambda_adapter(edt, code, &value, &ret);
            if (check_return_conversion(edt, &ret, &value, kind) == 0)
                emit_conversion(edt, &value, &ret, code, &st->running, QV_EXPIS_val, 0,
                                QV_CONV_RETURN);
        }
        flush_deferred_code(edt, code, &mark, 0);
    }
    if (edt->localDestructormem.cnt > 0)
        emit_destructor_list(edt, &st->running, code, &edt->localDestructormem, 0);
    /* a destructor's members and bases end after its body's locals */
    if (edt->class_init_flag == 2) {
        destroy_members_and_bases(edt, &st->running, code, func);
        emit_destructor_return(edt, code, func);
    }
    /* the value's temporaries end here; no other path has them */
    QV_BUFFER *list = &edt->localDestructormem;
    if (list->cnt > rowMark) {
        memmove(list->buf, list->buf + (list->cnt - rowMark), (size_t)rowMark);
        list->cnt = rowMark;
    }
    emit_op(edt, code, return_opcode(&ret));
    mark_exit(st);
    return end_simple_statement(edt, st);
}

/* ------------------------------------------------------------------------
 * asm
 */
int compile_asm_statement(QVPP *edt, STATEMENT_STATE *st)
{
    int at = 0;
    int next = peek_token(st->tokens, *st->pos, st->end, &at);
    if (next == '[')
        return compile_declaration_path(edt, st, 0);
    if (next != '{') {
        /* `asm` before a declaration is the specifier naked */
        if (st->specLow & QV_SPEC_naked) {
            unsigned int words[2] = { QV_SPEC_naked, 0 };
            int width = 0;
            report_bad_specifier_pair(edt, QV_KEYWORD_asm, &width, words, 0, 0);
        }
        st->specLow |= QV_SPEC_naked;
        return STMT_NEXT;
    }
    if (st->funcRecord == 0) {
        QV_compile_err(2059, edt, (intptr_t)"{", 0, 0, LOC_STMT_SYNTAX, QV_LINE_ERR);
        return STMT_DONE;
    }
    int sep = open_scope_layer(edt);
    if (sep < 0)
        return STMT_ABORT;
    *st->pos = at;
    if (compile_asm_block(edt, st->tokens, st->pos, st->end, st->code, 0)) {
        if (st->context)
            st->context->asm_end = st->code->cnt;
    }
    close_scope_layer(edt, sep);
    take_char(edt, st, ';');
    return STMT_DONE;
}
