/* argument_types.cpp - the dry run over an argument list: the type of
 * every argument, without code and without diagnostics.
 *
 * Each argument is compiled into a fixed 4,096-byte scratch buffer and only
 * its attribute is kept. Everything a compile could leave behind is put
 * back afterwards: the deferred-code buffers (after_plusMem grows at its
 * front, so its new bytes are taken off the front), the condition jump
 * lists, the temporaries' counter and the message mode. A braced list is
 * not compiled: it is recorded as a block type with its text range.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/calls.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/levels.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/class/class.h"

#define ARG_LIST_GROWTH 32

typedef struct DRY_RUN_MARK {
    int pre, after, alloca_, ask;
    int zero, one;
    int nowr, line;
    unsigned char noEffect;
} DRY_RUN_MARK;

static void take_mark(QVPP *edt, DRY_RUN_MARK *m)
{
    m->pre = edt->pre_plusMem.cnt;
    m->after = edt->after_plusMem.cnt;
    m->alloca_ = edt->alloca_Mem.cnt;
    m->ask = edt->askMem.cnt;
    m->zero = edt->zeroCnt;
    m->one = edt->oneCnt;
    m->nowr = edt->nowr_warn;
    m->line = edt->lineNo;
    m->noEffect = edt->has_no_effect;
}

static void cut_back(QV_BUFFER *b, int count)
{
    if (b->cnt > count && count >= 0)
        b->cnt = count;
}

/* Undoes what the dry run left in the deferred buffers and jump lists. */
static void restore_mark(QVPP *edt, const DRY_RUN_MARK *m, int restoreLine)
{
    cut_back(&edt->pre_plusMem, m->pre);
    cut_back(&edt->alloca_Mem, m->alloca_);
    cut_back(&edt->askMem, m->ask);
    int gained = edt->after_plusMem.cnt - m->after;
    if (gained > 0 && m->after >= 0) {
        memmove(edt->after_plusMem.buf, edt->after_plusMem.buf + gained, (size_t)m->after);
        edt->after_plusMem.cnt = m->after;
    }
    if (edt->zeroCnt > m->zero)
        edt->zeroCnt = m->zero;
    if (edt->oneCnt > m->one)
        edt->oneCnt = m->one;
    edt->nowr_warn = m->nowr;
    edt->has_no_effect = m->noEffect;
    if (restoreLine)
        edt->lineNo = m->line;
}

/* Appends one attribute; 0 when the array cannot grow. */
static int append_attr(QV_VAR_ATTR **list, int *count, int *capacity, const QV_VAR_ATTR *a)
{
    if (*count >= *capacity) {
        QV_VAR_ATTR *grown = (QV_VAR_ATTR *)realloc(*list, sizeof(QV_VAR_ATTR) * (size_t)(*capacity + ARG_LIST_GROWTH));
        if (grown == NULL)
            return 0;
        *list = grown;
        *capacity += ARG_LIST_GROWTH;
    }
    (*list)[(*count)++] = *a;
    return 1;
}

static void implicit_attr(QV_VAR_ATTR *a, int kind)
{
    memset(a, 0, sizeof *a);
    a->exp_type = QV_EXPIS_val;
    if (kind == QV_ARGTYPES_NEW) {
        a->varType = a->varBaseType = QV_VAR_uint;
        a->varBaseSize = 4;
    } else {
        a->varType = QV_VAR_address;
        a->varBaseType = QV_VAR_void;
        a->varStars = 1;
        a->varBaseSize = 4;
    }
}

static int next_char(QVPP *edt, unsigned char *tokens, int *p, int end)
{
    unsigned char c = 0;
    *p = sget_nextchar_fast(edt, tokens, *p, end, &c);
    return *p < end ? c : 0;
}

/* Passes a braced group from its `{`; the position after its `}`. */
static int skip_braces(unsigned char *tokens, int p, int end)
{
    int depth = 0;
    while (p < end) {
        unsigned char c = tokens[p];
        if (c < QV_HEAD_BYTE_END) {
            p += precode_token_size(tokens + p);
            continue;
        }
        p++;
        if (c == '{')
            depth++;
        else if (c == '}' && --depth == 0)
            break;
    }
    return p < end ? p : end;
}

/* The elements of the braced list from open to stop (its `}` at stop - 1):
 * top-level commas + 1, 0 for `{}`; at most 255. */
static int braced_elements(unsigned char *tokens, int open, int stop)
{
    int depth = 0, n = 0, any = 0;
    for (int p = open + 1; p < stop - 1;) {
        unsigned char c = tokens[p];
        if (c < QV_HEAD_BYTE_END) {
            int size = precode_token_size(tokens + p);
            if (c >= QV_HEAD_BYTE_VARIABLE)
                any = 1;
            p += size > 0 ? size : 1;
            continue;
        }
        p++;
        any = 1;
        if (c == '(' || c == '[' || c == '{')
            depth++;
        else if ((c == ')' || c == ']' || c == '}') && depth > 0)
            depth--;
        else if (c == ',' && depth == 0 && n < 254)
            n++;
    }
    return any ? n + 1 : 0;
}

/* After an argument: 1 with *p behind the `,` when another one follows;
 * 0 at the end of the list (*complete set when it closed). */
static int next_argument(QVPP *edt, unsigned char *tokens, int *p, int end, int closing,
                         int *complete)
{
    int c = next_char(edt, tokens, p, end);
    if (c == ',') {
        (*p)++;
        return 1;
    }
    if (c == closing) {
        (*p)++;
        *complete = 1;
    }
    return 0;
}

/* 1 with *p behind a `...` that follows. */
static int dots_follow(QVPP *edt, unsigned char *tokens, int *p, int end)
{
    int q = *p, line = edt->lineNo;
    unsigned char c = 0;
    q = sget_nextchar_fast(edt, tokens, q, end, &c);
    if (c == '.' && q + 2 < end && tokens[q + 1] == '.' && tokens[q + 2] == '.') {
        *p = q + 3;
        return 1;
    }
    edt->lineNo = line;
    return 0;
}

/* The types of the elements of the pack whose first element is param: the
 * first one is given, the others are compiled from the argument's text with
 * temp_arg_pos 1, 2, ... 0 when the list cannot grow. */
static int append_pack_elements(QVPP *edt, unsigned char *tokens, int start, int line, int end,
                                int *frame, int param, QV_VAR_ATTR *first, QV_VAR_ATTR **rows,
                                int *n, int *capacity, unsigned char *scratchBytes)
{
    if (!append_attr(rows, n, capacity, first))
        return 0;
    int elements = pack_element_count(edt, param);
    unsigned char savedPos = edt->temp_arg_pos;
    int savedLine = edt->lineNo;
    for (int k = 1; k < elements; k++) {
        QV_VAR_ATTR a;
        memset(&a, 0, sizeof a);
        QV_BUFFER scratch;
        scratch.buf = (char *)scratchBytes;
        scratch.cnt = 0;
        scratch.len = 0x70001000;
        unsigned char next = 0;
        int q = start;
        edt->temp_arg_pos = (unsigned char)k;
        edt->lineNo = line;
        int kind = compile_assign_expression(edt, &scratch, tokens, &q, end, frame, &a, &next, 0);
        a.exp_type = (unsigned char)kind;
        if (a.varStars == 0 && a.varType <= QV_VAR_float)
            a.varBaseType = a.varType;
        if (!append_attr(rows, n, capacity, &a)) {
            edt->temp_arg_pos = savedPos;
            return 0;
        }
    }
    edt->temp_arg_pos = savedPos;
    edt->lineNo = savedLine;
    return 1;
}

int collect_arg_types(QVPP *edt, unsigned char *tokens, int pos, int end, QV_VAR_ATTR **list,
                      int *count, int kind, int closing)
{
    QV_VAR_ATTR *rows = NULL;
    int n = 0, capacity = 0;
    if (list)
        *list = NULL;
    if (count)
        *count = 0;
    if (kind == QV_ARGTYPES_NEW || kind == QV_ARGTYPES_DELETE) {
        QV_VAR_ATTR a;
        implicit_attr(&a, kind);
        append_attr(&rows, &n, &capacity, &a);
    }
    int p = pos;
    int line = edt->lineNo;
    int opening = tokens && pos < end ? next_char(edt, tokens, &p, end) : 0;
    if (kind == QV_ARGTYPES_DELETE || (kind != QV_ARGTYPES_PLAIN && opening != '(') || tokens == NULL ||
        opening == 0) {
        edt->lineNo = line;
        if (count)
            *count = n;
        if (list)
            *list = rows;
        else
            free(rows);
        return kind == QV_ARGTYPES_DELETE ? pos : p;
    }
    DRY_RUN_MARK mark;
    take_mark(edt, &mark);
    mark.line = line;
    edt->nowr_warn = 2;
    edt->has_no_effect = 0;
    /* No argument has a target yet (a lambda's convention stays open). */
    QV_VAR_ATTR *savedTarget = edt->lambAttr;
    edt->lambAttr = NULL;
    /* On the heap: dry runs nest with the calls they look into. */
    unsigned char *scratchBytes = (unsigned char *)malloc(MEM_BUF_SIZE + 64);
    if (scratchBytes == NULL) {
        edt->lambAttr = savedTarget;
        restore_mark(edt, &mark, kind == QV_ARGTYPES_PLAIN);
        QV_compile_err(1111, edt, CONV_LOC_ARG_COPY, 0, 0, 0, QV_LINE_ERR);
        if (count)
            *count = -1;
        free(rows);
        return pos;
    }
    int frame = edt->gautoLen;
    int complete = 0;
    int outOfMemory = 0;
    p++;
    int c = next_char(edt, tokens, &p, end);
    if (c == closing) {
        p++;
        complete = 1;
    }
    while (!complete && p < end) {
        QV_VAR_ATTR a;
        memset(&a, 0, sizeof a);
        c = next_char(edt, tokens, &p, end);
        int behind = 0;
        if (empty_pack_expansion(edt, tokens, p, end, &behind)) {
            /* name... over an empty pack: no argument. */
            p = behind;
            if (next_argument(edt, tokens, &p, end, closing, &complete))
                continue;
            break;
        }
        if (c == '{') {
            int start = p;
            p = skip_braces(tokens, p, end);
            a.varType = a.varBaseType = QV_VAR_block;
            a.ipos = start;
            a.glen = p - start;
            a.srcbuf = tokens;
            int elements = braced_elements(tokens, start, p);
            a.arr_num = (unsigned char)(elements > 255 ? 255 : elements);
            a.exp_type = QV_EXPIS_val;
        } else {
            QV_BUFFER scratch;
            scratch.buf = (char *)scratchBytes;
            scratch.cnt = 0;
            scratch.len = 0x70001000;
            unsigned char next = 0;
            int start = p;
            int argLine = edt->lineNo;
            int savedMore = edt->temp_arg_more_pos;
            edt->temp_arg_more_pos = 0;
            int k = compile_assign_expression(edt, &scratch, tokens, &p, end, &frame, &a, &next, 0);
            int pack = edt->temp_arg_more_pos;
            edt->temp_arg_more_pos = savedMore;
            a.exp_type = (unsigned char)k;
            if (a.varStars == 0 && a.varType <= QV_VAR_float)
                a.varBaseType = a.varType;
            if (cv_class_based(&a) && a.varStructpos > 0)
                a.varStructpos = complete_class_type(edt, a.varStructpos);
            if (p == start)
                break;
            if (pack && dots_follow(edt, tokens, &p, end)) {
                /* arg... over a pack of the compiled function: one type per
                 * element. */
                if (!append_pack_elements(edt, tokens, start, argLine, end, &frame, pack, &a,
                                          &rows, &n, &capacity, scratchBytes)) {
                    outOfMemory = 1;
                    break;
                }
                if (next_argument(edt, tokens, &p, end, closing, &complete))
                    continue;
                break;
            }
        }
        /* The empty expansion of a pack stands for no argument. */
        int emptyPack = (a.varState & QV_VSTATE_npack) && a.varType == QV_VAR_void && a.varStars == 0;
        if (!emptyPack && !append_attr(&rows, &n, &capacity, &a)) {
            outOfMemory = 1;
            break;
        }
        if (next_argument(edt, tokens, &p, end, closing, &complete))
            continue;
        break;
    }
    if (!complete) {
        /* Not a list that ends at the closing character: skip to the `)`. */
        int q = pos;
        next_char(edt, tokens, &q, end);
        q++;
        QV_compile_skip_source_code(edt, tokens, &q, end, 3, NULL);
        p = q;
        n = -1;
    }
    free(scratchBytes);
    edt->lambAttr = savedTarget;
    restore_mark(edt, &mark, kind == QV_ARGTYPES_PLAIN);
    /* Reported in the caller's message mode: the dry run's own mode would
     * swallow it, and a list that was not read must not pass for one that
     * no candidate takes. */
    if (outOfMemory)
        QV_compile_err(1111, edt, CONV_LOC_ARG_COPY, 0, 0, 0, QV_LINE_ERR);
    if (count)
        *count = n;
    if (list)
        *list = rows;
    else
        free(rows);
    return p;
}
