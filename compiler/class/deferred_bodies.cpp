/* deferred_bodies.cpp - bodies kept for later compilation: the CLASSFUNCDAT
 * rows, their lookup through the function hash, and their compilation on
 * demand or all at once; also the parameter check of constructors and the
 * member-initialiser rows of a constructor.
 *
 * A row is found by the 4-byte record position of its function, hashed in
 * qv_hashfunc; the entry's key word holds the row index + 1. A row is
 * compiled once (class_init_flag 255 afterwards); a body is compiled from
 * its text with the context of its declaration restored (file and line,
 * class, namespace, using-directives), the parameter list parsed again and
 * handed to the function-definition compiler together with the body.
 *
 * Positions of a row are positions in the compilation's pre-code when
 * srcFlag is 0, else offsets in the arg_defPtr pool; a pooled text is copied
 * into a buffer of its own before it is compiled, because the pool may move
 * while the body stores default arguments. ypos is the body's `{` (or the
 * `:` of a constructor's initializer list), ylen the position behind its
 * closing `}`, apos the `(` of the parameter list; blineNo counts the lines
 * from the parameter list's end to the body.
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

enum { LOC_ROWS = 12311, LOC_BODY_TEXT = 12312, LOC_BASE_ROWS = 35827 };

/* ------------------------------------------------------------------------
 * Rows
 */
int find_class_function_row(QVPP *edt, int funcRecord)
{
    if (!edt->qv_hashfunc || funcRecord <= 0)
        return -1;
    int hp = QV_hashFindA(edt->qv_hashfunc, (const char *)&funcRecord, 4);
    if (!hp)
        return -1;
    int row = QV_hashGetKey(edt->qv_hashfunc, hp) - 1;
    if (row < 0 || row >= edt->classfunc_No || edt->classfunc_ptr[row].yParapos != funcRecord)
        return -1;
    return row;
}

void forget_function_rows_from(QVPP *edt, int pos)
{
    for (int i = 0; i < edt->classfunc_No; i++) {
        CLASSFUNCDAT *row = &edt->classfunc_ptr[i];
        if (row->yParapos >= pos) {
            row->class_init_flag = CFD_KIND_DONE;
            row->yParapos = 0;
        }
    }
}

CLASSFUNCDAT *add_class_function_row(QVPP *edt, int funcRecord, int line, int flags)
{
    if (!cls_record_ok(edt, funcRecord))
        return NULL;
    if (flags & 1)
        SET_PARA_STATE(edt, funcRecord, QV_VSTATE_explicit);
    int row = find_class_function_row(edt, funcRecord);
    if (row >= 0) {
        unsigned int state = GET_PARA_STATE(edt, funcRecord);
        int reuse;
        if (state & QV_VSTATE_can_overload) {
            CLS_PARA_STATE(edt, funcRecord, QV_VSTATE_can_overload);
            reuse = 1;
        } else if (state & QV_VSTATE_explicit) {
            reuse = (flags & 2) && !(flags & 1);
        } else {
            reuse = (flags & 4) || (flags & 2);
        }
        CLASSFUNCDAT *r = &edt->classfunc_ptr[row];
        if (reuse) {
            memset(r, 0, sizeof *r);
            r->yParapos = funcRecord;
            r->lineNo = line;
            r->fileNo = (short)edt->qv_headCurrentNo;
            return r;
        }
        if (!(state & QV_VSTATE_func_from_temp))
            QV_VAR_FIELD(edt, funcRecord, VAR_FILEpos, unsigned int) =
                QV_make_posword(r->fileNo, r->lineNo);
        if ((state & QV_VSTATE_function) || cls_base_kind(edt, funcRecord) == QV_VAR_func)
            QV_compile_err(2084, edt, funcRecord, 1, 0, 0, QV_LINE_ERR);
        else
            QV_compile_err(2086, edt, funcRecord, 3, 0, 0, QV_LINE_ERR);
        return NULL;
    }
    if (edt->classfunc_No + 1 > edt->classfunc_Len &&
        !QV_growRealloc(&edt->classfunc_ptr, edt->classfunc_No, &edt->classfunc_Len, CFD_GROW_ROWS,
                        (int)sizeof(CLASSFUNCDAT), CFD_GROW_ROWS)) {
        QV_compile_err(1111, edt, LOC_ROWS, 0, 0, 0, QV_LINE_ERR);
        return NULL;
    }
    int hp = QV_hashAddA(&edt->qv_hashfunc, (const char *)&funcRecord, 4);
    if (!hp) {
        QV_compile_err(1111, edt, LOC_ROWS, 0, 0, 0, QV_LINE_ERR);
        return NULL;
    }
    int index = edt->classfunc_No++;
    QV_hashSetKey(edt->qv_hashfunc, hp, index + 1);
    CLASSFUNCDAT *r = &edt->classfunc_ptr[index];
    memset(r, 0, sizeof *r);
    r->yParapos = funcRecord;
    r->lineNo = line;
    r->fileNo = (short)edt->qv_headCurrentNo;
    return r;
}

void record_base_initializer(QVPP *edt, int textPos, int record, int line)
{
    if (edt->baseCnt + 1 > edt->baseLen &&
        !QV_growRealloc(&edt->pbaseBuf, edt->baseCnt, &edt->baseLen, 16, (int)sizeof(BASE_DAT), 16)) {
        QV_compile_err(1111, edt, LOC_BASE_ROWS, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    BASE_DAT *b = &edt->pbaseBuf[edt->baseCnt++];
    b->base_bin = textPos;
    b->base_name = record;
    b->base_line = line;
}

/* ------------------------------------------------------------------------
 * Constructors
 */
void check_constructor_parameters(QVPP *edt, int funcRecord, int specialMark)
{
    /* The mark is the declarator's; only a record named as a constructor is
     * one (a function returning its class by value is not). */
    if (specialMark != QV_KEYW_CONSTRUCTOR || !cls_record_ok(edt, funcRecord) ||
        QV_PARA_NAME(edt, funcRecord) != QV_KEYW_CONSTRUCTOR ||
        EXDATlen(edt, funcRecord) < VAR_BLANK_HEAD)
        return;
    int cls = cls_class_of(edt, QV_VAR_FIELD(edt, funcRecord, VAR_STRUCTParentpos, int));
    if (!cls)
        cls = cls_class_of(edt, cls_struct(edt, funcRecord));
    int param = funcRecord + VAR_HEAD_SIZE;
    VAR_HEAD *p = QV_var_head(edt, param);
    if (!cls || !cls_is_class_kind(p->baseType) || p->stars != 0 ||
        (p->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) || cls_class_of(edt, p->structPos) != cls)
        return;
    p->type = QV_VAR_address;
    p->stars++;
    QV_compile_err(2652, edt, cls, 0, 0, 0, QV_LINE_ERR);
}

/* ------------------------------------------------------------------------
 * Compilation
 */
typedef struct SAVED_BODY_STATE {
    int headCurrentNo, lineNo, funcClass, curNS, usingPos, specLine, funcStable;
    unsigned char classInit, lambNoRet;
    int nsName[32];
} SAVED_BODY_STATE;

static void save_state(QVPP *edt, SAVED_BODY_STATE *s)
{
    s->headCurrentNo = edt->qv_headCurrentNo;
    s->lineNo = edt->lineNo;
    s->funcClass = edt->func_class_Parapos;
    s->curNS = edt->curNS;
    s->usingPos = edt->last_using_nsPos;
    s->specLine = edt->template_specLine;
    s->funcStable = edt->func_stable_cnt;
    s->classInit = edt->class_init_flag;
    s->lambNoRet = edt->lamb_no_retFlag;
    memcpy(s->nsName, edt->NSname, sizeof s->nsName);
}

static void restore_state(QVPP *edt, const SAVED_BODY_STATE *s)
{
    edt->qv_headCurrentNo = s->headCurrentNo;
    edt->lineNo = s->lineNo;
    edt->func_class_Parapos = s->funcClass;
    edt->curNS = s->curNS;
    edt->last_using_nsPos = s->usingPos;
    edt->template_specLine = s->specLine;
    edt->func_stable_cnt = s->funcStable;
    edt->class_init_flag = s->classInit;
    edt->lamb_no_retFlag = s->lambNoRet;
    memcpy(edt->NSname, s->nsName, sizeof s->nsName);
}

static void enter_row_namespace(QVPP *edt, int nsID)
{
    if (nsID == edt->curNS)
        return;
    if (nsID == 0 || !enter_namespace(edt, nsID)) {
        edt->curNS = 0;
        edt->NSname[0] = 1;
    }
}

/* The body text of a row: the compilation's pre-code, or a copy of the
 * pooled text (positions then shift by *base). NULL after C1111. */
static unsigned char *row_text(QVPP *edt, unsigned char *tokens, const CLASSFUNCDAT *row, int start,
                               int *base, int *owned)
{
    *base = 0;
    *owned = 0;
    if (row->srcFlag == CFD_SRC_PRECODE)
        return tokens;
    int len = row->ylen - start;
    if (start < 0 || len <= 0 || (long long)row->ylen > edt->arg_defCnt)
        return NULL;
    unsigned char *copy = (unsigned char *)malloc((size_t)len + QV_PRECODE_TAIL);
    if (!copy) {
        QV_compile_err(1111, edt, LOC_BODY_TEXT, 0, 0, 0, QV_LINE_ERR);
        return NULL;
    }
    memcpy(copy, edt->arg_defPtr + start, (size_t)len);
    memset(copy + len, 0, QV_PRECODE_TAIL);
    *base = start;
    *owned = 1;
    return copy;
}

static void compile_function_row(QVPP *edt, const CLASSFUNCDAT *row, unsigned char *text, int base)
{
    int func = row->yParapos;
    int end = row->ylen - base;
    int ap = row->apos - base;
    if (row->srcFlag == CFD_SRC_INSTANCE)
        edt->template_specLine = row->template_specLine;
    edt->func_stable_cnt = row->func_stable_cnt;
    edt->lamb_no_retFlag = row->lamb_no_retFlag;
    STATEMENT_CONTEXT ctx;
    memset(&ctx, 0, sizeof ctx);
    int first = 0, plen = 0, argSize = 0;
    /* The declaration compiled this list first and reported its undeclared
     * names: the second compile, for the body, does not repeat them. */
    int savedWarn = edt->nowr_warn;
    if (savedWarn == 0)
        edt->nowr_warn = 2065;
    int listed = compile_parameter_list(edt, text, &ap, end, func, &first, &plen, &argSize, &ctx);
    edt->nowr_warn = savedWarn;
    if (!listed)
        return;
    edt->lineNo += row->blineNo;
    edt->class_init_flag = row->class_init_flag;
    RECORD_BLOCK extra;
    extra.ptr = row->lambCap.ptr;
    extra.len = row->lambCap.pLen;
    int bp = row->ypos - base;
    compile_function_definition(edt, text, &bp, end, first, plen, argSize, func,
                                extra.ptr && extra.len > 0 ? &extra : NULL);
}

static void compile_static_member_row(QVPP *edt, const CLASSFUNCDAT *row, unsigned char *text,
                                      int base)
{
    int member = row->yParapos;
    if (!cls_record_ok(edt, member))
        return;
    int align = row->m_align > 0 ? row->m_align : 1;
    int at = (edt->qv_vapstatic + align - 1) / align * align;
    QV_VAR_FIELD(edt, member, VAR_VALUEpos, int) = at;
    CLS_PARA_STATE(edt, member, QV_VSTATE_extern);
    int prevEnd = edt->qv_vapstatic;
    edt->qv_vapstatic = at + row->volen;
    INIT_DECL d;
    memset(&d, 0, sizeof d);
    d.record = member;
    d.size = row->volen;
    d.classRecord = row->struct_pos;
    d.specLow = (unsigned int)row->varModifier;
    d.specHigh = (unsigned int)((unsigned long long)row->varModifier >> 32);
    d.libSlot = row->dll_libpos;
    d.importName = -1;
    d.constFlag = row->const_flag;
    d.mode = STMT_MODE_FILE;
    /* The declared kind and levels are the member record's own. */
    d.kind = cls_kind(edt, member);
    d.stars = cls_stars(edt, member);
    memcpy(d.constLevels, row->const_star, sizeof d.constLevels);
    d.constCount = row->const_cnt;
    d.line = row->lineNo;
    d.staticPos = at;
    d.prevStaticEnd = prevEnd;
    d.isStatic = 1;
    d.dbgRecord = member;
    d.dbgParent = row->func_class_Parapos;
    STATEMENT_CONTEXT ctx;
    memset(&ctx, 0, sizeof ctx);
    int frame = 0;
    int p = row->ypos - base;
    compile_initializer(edt, text, &p, row->ylen - base, edt->pCmem ? edt->pCmem : &edt->qv_CodeFunc,
                        &frame, &d, &ctx);
}

/* 1 when the table holds rec with its extra data and name. */
static int record_whole(QVPP *edt, int rec)
{
    if (!cls_record_ok(edt, rec))
        return 0;
    if (QV_VAR_FIELD(edt, rec, VAR_FILEpos, int) == QV_CLASS_BEING)
        return 1;
    int len = EXDATlen(edt, rec);
    return len >= 0 && (long long)rec + VAR_HEAD_SIZE + len + 8 <= edt->qv_stable_cnt;
}

/* 1 when cls (0: none) and its enclosing classes are held whole. */
static int classes_whole(QVPP *edt, int cls)
{
    for (int k = 0; cls > 0 && k < 64; k++) {
        if (!record_whole(edt, cls))
            return 0;
        int up = QV_Get_STRUCT_parent(edt, cls);
        if (up == cls)
            break;
        cls = up;
    }
    return 1;
}

/* Compiles row i; asked: the row's function was asked for by name. */
static void compile_row(QVPP *edt, unsigned char *tokens, int i, int asked)
{
    CLASSFUNCDAT row = edt->classfunc_ptr[i];
    if (row.class_init_flag == CFD_KIND_DONE)
        return;
    int kind = row.class_init_flag;
    if ((edt->compile_unused || edt->html_flag) && row.fileNo < edt->qv_headCnt) {
        edt->classfunc_ptr[i].class_init_flag = CFD_KIND_DONE;
        return;
    }
    /* A body copied inside an instantiation waits until its function is
     * asked for; marking it done here would lose it. */
    if (kind != CFD_KIND_STATIC_MEMBER && !asked && !edt->html_flag &&
        row.srcFlag == CFD_SRC_INSTANCE)
        return;
    edt->classfunc_ptr[i].class_init_flag = CFD_KIND_DONE;
    /* A function or class the table no longer holds whole (declared
     * inside a list that a malformed source never closed) has no body to
     * compile. */
    if (!record_whole(edt, row.yParapos) || !classes_whole(edt, row.func_class_Parapos))
        return;
    SAVED_BODY_STATE saved;
    save_state(edt, &saved);
    edt->qv_headCurrentNo = row.fileNo;
    edt->lineNo = row.lineNo;
    edt->func_class_Parapos = row.func_class_Parapos;
    enter_row_namespace(edt, row.nsID);
    edt->last_using_nsPos = row.last_using_nsPos;
    int base = 0, owned = 0;
    int start = kind == CFD_KIND_STATIC_MEMBER ? row.ypos : row.apos;
    unsigned char *text = row_text(edt, tokens, &row, start, &base, &owned);
    if (text) {
        if (kind == CFD_KIND_STATIC_MEMBER)
            compile_static_member_row(edt, &row, text, base);
        else
            compile_function_row(edt, &row, text, base);
    }
    if (owned)
        free(text);
    restore_state(edt, &saved);
}

/* The body of an implicit constructor or destructor, from "(){}}". */
static void compile_implicit_body(QVPP *edt, int func)
{
    CLS_PARA_STATE(edt, func, QV_VSTATE_created_structor);
    SAVED_BODY_STATE saved;
    save_state(edt, &saved);
    int name = QV_PARA_NAME(edt, func);
    edt->class_init_flag = name == QV_KEYW_DESTRUCTOR ? CFD_KIND_DESTRUCTOR : CFD_KIND_CONSTRUCTOR;
    edt->func_class_Parapos = QV_VAR_FIELD(edt, func, VAR_STRUCTParentpos, int);
    /* its diagnostics point at the class */
    edt->qv_headCurrentNo = QV_get_FILEpos(edt, func);
    edt->lineNo = QV_get_LINEpos(edt, func);
    unsigned char text[5 + QV_PRECODE_TAIL] = { '(', ')', '{', '}', '}', 0, 0, 0, 0 };
    STATEMENT_CONTEXT ctx;
    memset(&ctx, 0, sizeof ctx);
    int ap = 0, first = 0, plen = 0, argSize = 0;
    if (compile_parameter_list(edt, text, &ap, 2, func, &first, &plen, &argSize, &ctx)) {
        int bp = 2;
        compile_function_definition(edt, text, &bp, 5, first, plen, argSize, func, NULL);
    }
    restore_state(edt, &saved);
}

/* The out-of-class member definitions of the class-template instances
 * whose undefined members the bodies just compiled used. */
static void compile_pending_member_definitions(QVPP *edt)
{
    for (int guard = 0; edt->temp_funcCnt > 0 && guard < 1000000; guard++) {
        int cls = edt->temp_funcBuf[--edt->temp_funcCnt];
        instantiate_member_definitions(edt, cls, 0);
    }
}

void compile_deferred_bodies(QVPP *edt, unsigned char *tokens, int funcRecord, QV_BUFFER *code)
{
    (void)code;
    if (edt->is_compiling_qv_header)
        return;
    if (!tokens)
        tokens = edt->preSrc;
    if (funcRecord) {
        if (!cls_record_ok(edt, funcRecord))
            return;
        int name = QV_PARA_NAME(edt, funcRecord);
        /* The generated mark is also the referenced mark: the class tells
         * generated members apart. A pure destructor is the program's own,
         * never generated: without a definition it stays undefined (C4259
         * at the end); so is a declared constructor or destructor, which
         * fails at link (C4901) when it gets no body. */
        int cls = QV_VAR_FIELD(edt, funcRecord, VAR_STRUCTParentpos, int);
        int own = cls_record_ok(edt, cls) &&
                  ((name == QV_KEYW_CONSTRUCTOR && !IS_PARA_STATE(edt, cls, QV_VSTATE_noself_structor)) ||
                   (name == QV_KEYW_DESTRUCTOR && !IS_PARA_STATE(edt, cls, QV_VSTATE_noself_destructor)));
        if ((name == QV_KEYW_CONSTRUCTOR || name == QV_KEYW_DESTRUCTOR) &&
            IS_PARA_STATE(edt, funcRecord, QV_VSTATE_created_structor) &&
            !IS_PARA_STATE(edt, funcRecord, QV_VSTATE_purevirtual) && !own &&
            find_class_function_row(edt, funcRecord) < 0) {
            compile_implicit_body(edt, funcRecord);
            return;
        }
        /* Static data members are placed before the first body, which is
         * main's: the pass over all rows runs without keeping data. */
        if (!edt->compile_unused && funcRecord == edt->main_parapos)
            for (int i = 0; i < edt->classfunc_No; i++)
                if (edt->classfunc_ptr[i].class_init_flag == CFD_KIND_STATIC_MEMBER)
                    compile_row(edt, tokens, i, 1);
        int row = find_class_function_row(edt, funcRecord);
        if (row >= 0)
            compile_row(edt, tokens, row, 1);
        compile_pending_member_definitions(edt);
        return;
    }
    /* Rows added while bodies compile are walked too. */
    for (int i = 0; i < edt->classfunc_No; i++) {
        compile_row(edt, tokens, i, 0);
        compile_pending_member_definitions(edt);
    }
}
