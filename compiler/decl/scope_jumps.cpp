/* scope_jumps.cpp - the destructors a goto runs for the objects it leaves.
 *
 * Every label and every goto of a function body notes a copy of the local
 * destructor list as it stands there (rows newest first, so the objects of
 * the outermost scopes lie at the end). A goto may only leave scopes: the
 * objects live at its label are the oldest rows of its own list, and the
 * newer rows are the objects it leaves. A backward goto knows its label and
 * emits their destructors before its jump; a forward goto jumps to a
 * trampoline appended after the function's code once the label is known,
 * which emits them and jumps on to the label. A goto that would enter the
 * scope of an object with a destructor is refused.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/statement_private.h"

enum { LOC_JUMP_MEMORY = 4106, LOC_JUMP_INTO = 4107 };

typedef struct SCOPE_MARK {
    int name;                   /* label name id */
    int isGoto;
    int codePos;                /* label: code position when noted */
    int gotoIndex;              /* goto: its row in labelgoto */
    int rowsAt;                 /* copy of the destructor list in SCOPE_JUMPS.rows */
    int rowsLen;
    int line;
} SCOPE_MARK;

struct SCOPE_JUMPS {
    SCOPE_MARK *marks;
    int markCnt, markLen;
    char *rows;
    int rowsCnt, rowsLen;
};

SCOPE_JUMPS *open_scope_jumps(void)
{
    return (SCOPE_JUMPS *)calloc(1, sizeof(SCOPE_JUMPS));
}

void close_scope_jumps(SCOPE_JUMPS *j)
{
    if (!j)
        return;
    free(j->marks);
    free(j->rows);
    free(j);
}

/* Appends a mark with a copy of the live list; the mark or null (C1111). */
static SCOPE_MARK *add_mark(QVPP *edt, SCOPE_JUMPS *j, int name, int isGoto, int codePos)
{
    QV_BUFFER *list = &edt->localDestructormem;
    if (j->markCnt + 1 > j->markLen &&
        !QV_growRealloc(&j->marks, j->markCnt, &j->markLen, 16, sizeof(SCOPE_MARK), 0)) {
        QV_compile_err(1111, edt, LOC_JUMP_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return NULL;
    }
    if (j->rowsCnt + list->cnt > j->rowsLen &&
        !QV_growRealloc(&j->rows, j->rowsCnt, &j->rowsLen, list->cnt + 1024, 1, 0)) {
        QV_compile_err(1111, edt, LOC_JUMP_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return NULL;
    }
    SCOPE_MARK *m = j->marks + j->markCnt++;
    memset(m, 0, sizeof *m);
    m->name = name;
    m->isGoto = isGoto;
    m->codePos = codePos;
    m->rowsAt = j->rowsCnt;
    m->rowsLen = list->cnt;
    m->line = edt->lineNo;
    if (list->cnt > 0)
        memcpy(j->rows + j->rowsCnt, list->buf, (size_t)list->cnt);
    j->rowsCnt += list->cnt;
    return m;
}

static const SCOPE_MARK *find_label(const SCOPE_JUMPS *j, int name)
{
    for (int i = 0; i < j->markCnt; i++)
        if (!j->marks[i].isGoto && j->marks[i].name == name)
            return j->marks + i;
    return NULL;
}

/* The bytes of the goto's rows (at rows, len bytes) that its label does not
 * hold, or -1 when the label holds objects the goto does not (reported). */
static int rows_left(QVPP *edt, const SCOPE_JUMPS *j, const char *rows, int len,
                     const SCOPE_MARK *label, int line)
{
    const char *at = j->rows + label->rowsAt;
    if (label->rowsLen > len || memcmp(rows + len - label->rowsLen, at, (size_t)label->rowsLen) != 0) {
        int saved = edt->lineNo;
        edt->lineNo = line;
        report_unsupported(edt, "goto into the scope of an object with a destructor", LOC_JUMP_INTO);
        edt->lineNo = saved;
        return -1;
    }
    return len - label->rowsLen;
}

/* Emits the destructors of the newest bytes of a row copy. */
static void emit_rows(QVPP *edt, int *frame, QV_BUFFER *code, const char *rows, int bytes)
{
    if (bytes <= 0)
        return;
    char *copy = (char *)malloc((size_t)bytes);
    if (!copy) {
        QV_compile_err(1111, edt, LOC_JUMP_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    memcpy(copy, rows, (size_t)bytes);
    QV_BUFFER view;
    view.buf = copy;
    view.cnt = bytes;
    view.len = bytes;
    emit_destructor_list(edt, frame, code, &view, 0);
    free(copy);
}

void note_label_scope(QVPP *edt, STATEMENT_CONTEXT *context, int name, QV_BUFFER *code)
{
    if (context && context->jumps)
        add_mark(edt, context->jumps, name, 0, code->cnt);
}

int leave_scopes_for_goto(QVPP *edt, STATEMENT_CONTEXT *context, int *frame, QV_BUFFER *code,
                          int name)
{
    SCOPE_JUMPS *j = context ? context->jumps : NULL;
    if (!j)
        return edt->localDestructormem.cnt > 0 ? -1 : 0;
    const SCOPE_MARK *label = find_label(j, name);
    if (!label)
        return 1;
    QV_BUFFER *list = &edt->localDestructormem;
    int bytes = rows_left(edt, j, list->buf, list->cnt, label, edt->lineNo);
    if (bytes > 0)
        emit_rows(edt, frame, code, list->buf, bytes);
    return 0;
}

void note_forward_goto(QVPP *edt, STATEMENT_CONTEXT *context, int name, int operand)
{
    if (!context || !context->jumps)
        return;
    SCOPE_MARK *m = add_mark(edt, context->jumps, name, 1, operand);
    if (m)
        m->gotoIndex = edt->labelgoto.gcnt - 1;
}

void finish_scope_jumps(QVPP *edt, STATEMENT_CONTEXT *context, int *frame, QV_BUFFER *code)
{
    SCOPE_JUMPS *j = context ? context->jumps : NULL;
    if (!j)
        return;
    QV_LABELGOTO *lg = &edt->labelgoto;
    for (int i = 0; i < j->markCnt; i++) {
        const SCOPE_MARK *m = j->marks + i;
        if (!m->isGoto)
            continue;
        /* a goto of a branch that was cut away left its row to a later one */
        int superseded = 0;
        for (int k = i + 1; k < j->markCnt && !superseded; k++)
            superseded = j->marks[k].isGoto && j->marks[k].gotoIndex == m->gotoIndex;
        if (superseded || m->gotoIndex < 0 || m->gotoIndex >= lg->gcnt)
            continue;
        gotoDATA *g = lg->gotoptr + m->gotoIndex;
        if (g->varpos != m->name)
            continue;
        const SCOPE_MARK *label = find_label(j, m->name);
        if (!label)
            continue;   /* C2094 follows */
        const char *rows = j->rows + m->rowsAt;
        int bytes = rows_left(edt, j, rows, m->rowsLen, label, m->line);
        if (bytes <= 0)
            continue;
        int trampoline = code->cnt;
        emit_rows(edt, frame, code, rows, bytes);
        int jump = emit_open_jump(edt, code);
        if (jump < 0)
            return;
        /* the operand may have moved with a switch body */
        patch_jump(code, g->cmemPos, trampoline);
        g = lg->gotoptr + m->gotoIndex;
        g->cmemPos = jump;
    }
}
