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
 * scope of an object with a destructor skips its initialisation: C2360,
 * the diagnostic of a jump past an initialisation, naming the object (a
 * label notes the records of its objects while they are live).
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/expr/pending.h"
#include "compiler/expr/lookup.h"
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
    int recordsAt;              /* label: per row {record, copy in saved, length} in records */
    int reported;               /* goto: its jump into a scope was reported */
} SCOPE_MARK;

struct SCOPE_JUMPS {
    SCOPE_MARK *marks;
    int markCnt, markLen;
    char *rows;
    int rowsCnt, rowsLen;
    int *records;
    int recordsCnt, recordsLen;
    unsigned char *saved;       /* copies of those records */
    int savedCnt, savedLen;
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
    free(j->records);
    free(j->saved);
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

/* The live local whose storage is at position (a row's object), or 0. */
static int find_local_record(QVPP *edt, int position)
{
    int cursor = 0;
    for (int rec; (rec = previous_local_record(edt, &cursor)) != 0;) {
        const VAR_HEAD *h = QV_var_head(edt, rec);
        if (h->value == position && h->type != QV_VAR_typedef && !(h->state & QV_VSTATE_function))
            return rec;
    }
    return 0;
}

/* Notes, for each row of the label, its object's record and a copy of it
 * (the record goes with its scope, a later goto may still name it). */
static void note_row_records(QVPP *edt, SCOPE_JUMPS *j, SCOPE_MARK *m)
{
    int rows = m->rowsLen / (int)sizeof(DESTRUCTOR_ROW);
    m->recordsAt = -1;
    if (rows <= 0)
        return;
    if (j->recordsCnt + 3 * rows > j->recordsLen &&
        !QV_growRealloc(&j->records, j->recordsCnt, &j->recordsLen, 3 * rows + 64, sizeof(int), 0)) {
        QV_compile_err(1111, edt, LOC_JUMP_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    m->recordsAt = j->recordsCnt;
    for (int i = 0; i < rows; i++) {
        DESTRUCTOR_ROW r;
        memcpy(&r, j->rows + m->rowsAt + i * (int)sizeof r, sizeof r);
        int rec = r.state == DESTRUCT_AT_POSITION || r.state == DESTRUCT_ARRAY_RECORD
                      ? find_local_record(edt, r.position) : 0;
        int len = rec ? THIS_ITEM_LEN(edt, rec) : 0;
        if (len > 0 && j->savedCnt + len > j->savedLen &&
            !QV_growRealloc(&j->saved, j->savedCnt, &j->savedLen, len + 4096, 1, 0)) {
            QV_compile_err(1111, edt, LOC_JUMP_MEMORY, 0, 0, 0, QV_LINE_ERR);
            rec = len = 0;
        }
        j->records[j->recordsCnt++] = rec;
        j->records[j->recordsCnt++] = j->savedCnt;
        j->records[j->recordsCnt++] = len;
        if (len > 0) {
            memcpy(j->saved + j->savedCnt, edt->qv_sTable + rec, (size_t)len);
            j->savedCnt += len;
        }
    }
}

/* C2360 for the object of the label's row i: its record while it still
 * holds that object, else its copy put behind the table's end for the
 * message. */
static void report_skipped(QVPP *edt, const SCOPE_JUMPS *j, const SCOPE_MARK *label, int i)
{
    int rec = 0, at = 0, len = 0;
    if (label->recordsAt >= 0) {
        rec = j->records[label->recordsAt + 3 * i];
        at = j->records[label->recordsAt + 3 * i + 1];
        len = j->records[label->recordsAt + 3 * i + 2];
    }
    if (len <= 0) {
        QV_compile_err(2360, edt, 0, LOC_JUMP_INTO, 0, 0, QV_LINE_ERR);
        return;
    }
    if (rec + len <= edt->qv_stable_cnt && memcmp(edt->qv_sTable + rec, j->saved + at, (size_t)len) == 0) {
        QV_compile_err(2360, edt, rec, LOC_JUMP_INTO, 0, 0, QV_LINE_ERR);
        return;
    }
    int end = edt->qv_stable_cnt;
    if (end + len + 4 > edt->qv_stable_len) {
        QV_compile_err(2360, edt, 0, LOC_JUMP_INTO, 0, 0, QV_LINE_ERR);
        return;
    }
    memcpy(edt->qv_sTable + end, j->saved + at, (size_t)len);
    edt->qv_stable_cnt = end + len;
    QV_compile_err(2360, edt, end, LOC_JUMP_INTO, 0, 0, QV_LINE_ERR);
    edt->qv_stable_cnt = end;
}

/* 1 when goto mark i still stands for its goto row (a goto of a branch
 * that was cut away left its row to a later one). */
static int goto_mark_live(QVPP *edt, const SCOPE_JUMPS *j, int i)
{
    const SCOPE_MARK *m = j->marks + i;
    const QV_LABELGOTO *lg = &edt->labelgoto;
    for (int k = i + 1; k < j->markCnt; k++)
        if (j->marks[k].isGoto && j->marks[k].gotoIndex == m->gotoIndex)
            return 0;
    return !m->reported && m->gotoIndex >= 0 && m->gotoIndex < lg->gcnt &&
           lg->gotoptr[m->gotoIndex].varpos == m->name;
}

static const SCOPE_MARK *find_label(const SCOPE_JUMPS *j, int name)
{
    for (int i = 0; i < j->markCnt; i++)
        if (!j->marks[i].isGoto && j->marks[i].name == name)
            return j->marks + i;
    return NULL;
}

/* The number of the label's oldest rows that the goto's rows (at rows,
 * len bytes) share. */
static int shared_rows(const SCOPE_JUMPS *j, const char *rows, int len, const SCOPE_MARK *label)
{
    int size = (int)sizeof(DESTRUCTOR_ROW);
    int n = 0;
    while ((n + 1) * size <= label->rowsLen && (n + 1) * size <= len &&
           memcmp(rows + len - (n + 1) * size, j->rows + label->rowsAt + label->rowsLen - (n + 1) * size,
                  (size_t)size) == 0)
        n++;
    return n;
}

/* The bytes of the goto's rows (at rows, len bytes) that its label does not
 * hold, or -1 when the label holds objects the goto does not: C2360 names
 * the newest object whose initialisation the jump skips. */
static int rows_left(QVPP *edt, const SCOPE_JUMPS *j, const char *rows, int len,
                     const SCOPE_MARK *label, int line)
{
    int size = (int)sizeof(DESTRUCTOR_ROW);
    int labelRows = label->rowsLen / size;
    int shared = shared_rows(j, rows, len, label);
    if (shared < labelRows) {
        int saved = edt->lineNo;
        edt->lineNo = line;
        /* the rows are newest first: row labelRows - shared - 1 is the
         * outermost object the goto does not hold */
        report_skipped(edt, j, label, labelRows - shared - 1);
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
    SCOPE_JUMPS *j = context ? context->jumps : NULL;
    if (!j)
        return;
    SCOPE_MARK *label = add_mark(edt, j, name, 0, code->cnt);
    if (!label)
        return;
    note_row_records(edt, j, label);
    int at = (int)(label - j->marks);
    if (find_label(j, name) != label)
        return;     /* C2045; the first label is the target */
    /* the gotos before it are checked while its objects' records live */
    for (int i = 0; i < at; i++) {
        SCOPE_MARK *m = j->marks + i;
        label = j->marks + at;
        if (!m->isGoto || m->name != name || !goto_mark_live(edt, j, i))
            continue;
        if (rows_left(edt, j, j->rows + m->rowsAt, m->rowsLen, label, m->line) < 0)
            m->reported = 1;
    }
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
        if (!goto_mark_live(edt, j, i))
            continue;
        gotoDATA *g = lg->gotoptr + m->gotoIndex;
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
