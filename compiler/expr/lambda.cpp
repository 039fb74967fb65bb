/* lambda.cpp - lambda expressions: the capture list, the anonymous function
 * that a lambda becomes, and the closures that carry its captures.
 *
 * A lambda is declared as a function among the global records with an
 * anonymous name; its body is kept and compiled with the other deferred
 * bodies. Each captured variable gets a 56-byte capture record named like
 * it, whose value word is a class-range offset into the closure: the body
 * reaches the closure through its object slot (the object register at
 * entry), as a member function reaches its object. A by-reference item is
 * the variable's address, a by-value item a copy of it. When the body
 * decides the captures (a default capture) or the return type (none
 * written), it is compiled once beforehand into a scratch buffer, silently,
 * which marks the capture records the body uses and fixes the return type.
 *
 * A lambda in a member function is compiled in the enclosing class, so
 * that it sees the class's names. One that captures `this` keeps the
 * object's address as a closure item: the emitters of the current object
 * ask push_captured_this, so members, member calls and virtual calls go
 * through the captured address, while slot 0 still holds the closure.
 *
 * A lambda object (a variable of a lambda's type) is the function's address
 * followed by the closure; it is called with the closure in the object
 * register and copied whole.
 *
 * Rows of compiled lambdas (LAMBDAT) key a lambda by its pre-code text and
 * position, so that a lambda read twice (a statement's look-ahead) is one
 * function.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/vmcode.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/pending.h"
#include "compiler/class/class.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/statements.h"
#include "compiler/decl/static_data.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

enum { LOC_LAMBDA_SYNTAX = 41301, LOC_LAMBDA_MEMORY = 41302, LOC_LAMBDA_ROOM = 41303,
       LOC_LAMBDA_CAPTURE = 41304, LOC_LAMBDA_ASSIGN = 41305,
       LOC_LAMBDA_NO_THIS = 41306 };

#define CAPTURE_RECORD_SIZE     56
#define CAPTURE_BY_VALUE        0x4000000u
#define CAPTURE_OF_REFERENCE    0x8000000u
#define CAPTURE_FLAGS           (CAPTURE_BY_VALUE | CAPTURE_OF_REFERENCE)
#define LAMBDA_ROWS_STEP        8

/* Capture records being built: a heap block of CAPTURE_RECORD_SIZE rows. */
typedef struct CAPTURES {
    unsigned char *bytes;
    int count, capacity;
    int closure;                /* closure size so far */
    int failed;                 /* C1111 reported */
} CAPTURES;

static VAR_HEAD *capture_head(CAPTURES *cs, int i)
{
    return (VAR_HEAD *)(cs->bytes + (size_t)i * CAPTURE_RECORD_SIZE);
}

static int capture_name(CAPTURES *cs, int i)
{
    int name;
    memcpy(&name, cs->bytes + (size_t)i * CAPTURE_RECORD_SIZE + VAR_HEAD_SIZE + 4, 4);
    return name;
}

static int find_capture(CAPTURES *cs, int name)
{
    for (int i = 0; i < cs->count; i++)
        if (capture_name(cs, i) == name)
            return i;
    return -1;
}

static int record_is_usable(QVPP *edt, int rec)
{
    return rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt;
}

/* Item size of a by-value capture: the object's own size (a captured
 * reference copies the referred object). */
static int value_item_size(QVPP *edt, int rec)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    QV_compile_parapos_to_pattr(edt, rec, &a);
    if (a.varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) {
        a.varStars--;
        if (a.varStars == 0 && a.varType == QV_VAR_address)
            a.varType = a.varBaseType;
        a.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
    }
    int align = 1;
    int size = type_size_align(edt, &a, 0, &align);
    return size > 0 ? size : 4;
}

/* Appends the capture record of variable rec; 0 after C1111. */
/* Room for one more capture record; 0 after C1111. */
static int reserve_capture(QVPP *edt, CAPTURES *cs)
{
    if (cs->count == cs->capacity) {
        int grown = cs->capacity ? cs->capacity * 2 : 8;
        unsigned char *b = (unsigned char *)realloc(cs->bytes, (size_t)grown * CAPTURE_RECORD_SIZE);
        if (!b) {
            if (!cs->failed)
                QV_compile_err(1111, edt, LOC_LAMBDA_MEMORY, 0, 0, 0, QV_LINE_ERR);
            cs->failed = 1;
            return 0;
        }
        cs->bytes = b;
        cs->capacity = grown;
    }
    return 1;
}

static int add_capture_record(QVPP *edt, CAPTURES *cs, int rec, int byReference)
{
    if (!reserve_capture(edt, cs))
        return 0;
    const VAR_HEAD *v = QV_var_head(edt, rec);
    /* `this` is the object's address, copied (also under a default `&`). */
    if (QV_PARA_NAME(edt, rec) == edt->CC_KEYW_this)
        byReference = 0;
    unsigned char *r = cs->bytes + (size_t)cs->count * CAPTURE_RECORD_SIZE;
    memset(r, 0, CAPTURE_RECORD_SIZE);
    VAR_HEAD *h = (VAR_HEAD *)r;
    int isRef = (v->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
    int typedefRecord = v->type == QV_VAR_typedef;
    h->type = v->type;
    h->baseType = v->baseType;
    h->structPos = v->structPos;
    h->funcRet = v->funcRet;
    h->stars = v->stars;
    h->arrays = v->arrays;
    h->constStars = v->constStars;
    h->size = v->size;
    h->state = (v->state & ~(QV_VSTATE_capture | QV_VSTATE_lamb_ref)) | QV_VSTATE_valued |
               QV_VSTATE_referenced;
    int item = 0;
    if (!typedefRecord) {
        if (byReference) {
            item = 4;
            h->state |= QV_VSTATE_lamb_ref;
            if (!isRef) {
                h->type = QV_VAR_address;
                h->stars++;
                h->state |= QV_VSTATE_refvar;
            }
        } else {
            item = value_item_size(edt, rec);
            if (isRef) {
                h->stars--;
                if (h->stars == 0 && h->type == QV_VAR_address)
                    h->type = h->baseType;
                h->state &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
            }
            if (h->type != QV_VAR_array) {
                int levels[5] = { 0 };
                int n = decode_const_byte(levels, h->constStars);
                levels[0] = 1;
                h->constStars = (unsigned char)encode_const_byte(levels, n > 0 ? n : 1);
            }
        }
        h->value = (int)(QV_ISVAR_CLASS | (unsigned int)cs->closure);
        cs->closure += (item + 3) & ~3;
    } else {
        h->value = v->value;
    }
    h->filePos = (unsigned int)item;
    h->lastPos = (int)(((unsigned int)v->value & ~CAPTURE_FLAGS) |
                       (byReference ? 0 : CAPTURE_BY_VALUE) | (isRef ? CAPTURE_OF_REFERENCE : 0));
    int len = CAPTURE_RECORD_SIZE - 4;
    int name = QV_PARA_NAME(edt, rec);
    memcpy(r + VAR_HEAD_SIZE, &len, 4);
    memcpy(r + VAR_HEAD_SIZE + 4, &name, 4);
    cs->count++;
    return 1;
}

/* ------------------------------------------------------------------------
 * The capture list
 */
/* 1 when the name occurs in the list again after p (as `name` or `&name`). */
static int is_listed_capture(QVPP *edt, unsigned char *tokens, int p, int end, int name)
{
    unsigned char c = 0;
    while ((p = peek_token(tokens, p, end, &c)) < end && c != ']') {
        if (c == QV_HEAD_BYTE_VARIABLE && token_name_id(edt, tokens, p, end) == name)
            return 1;
        int n = op_token_size(tokens, p, end);
        p += n > 0 ? n : 1;
    }
    return 0;
}

/* Default capture: every local of the function's scopes visible here,
 * except those the list names (they take the other mode). */
static void capture_all_locals(QVPP *edt, CAPTURES *cs, unsigned char *tokens, int listPos,
                               int end, int byReference)
{
    int *seen = NULL, seenCount = 0, seenCap = 0;
    int cursor = 0;
    for (int rec; (rec = previous_local_record(edt, &cursor)) != 0;) {
        int name = QV_PARA_NAME(edt, rec);
        const VAR_HEAD *h = QV_var_head(edt, rec);
        unsigned int v = (unsigned int)h->value;
        /* Locals, parameters, and the captures of an enclosing lambda. */
        int enclosing = QV_is_value_class(v) && h->structParent == 0;
        if (h->type == QV_VAR_typedef || (h->state & QV_VSTATE_function) ||
            !(QV_is_value_local(v) || QV_is_value_arg(v) || enclosing) || name <= 0 ||
            name >= QV_KEYW_BASE)
            continue;
        int hidden = 0;
        for (int i = 0; i < seenCount; i++)
            hidden |= seen[i] == name;
        if (hidden)
            continue;
        if (seenCount == seenCap) {
            int grown = seenCap ? seenCap * 2 : 16;
            int *s = (int *)realloc(seen, (size_t)grown * sizeof(int));
            if (!s) {
                QV_compile_err(1111, edt, LOC_LAMBDA_MEMORY, 0, 0, 0, QV_LINE_ERR);
                break;
            }
            seen = s;
            seenCap = grown;
        }
        seen[seenCount++] = name;
        QV_var_head(edt, rec)->state |= QV_VSTATE_referenced;
        if (enclosing && edt->lamb_flag == 1)
            QV_var_head(edt, rec)->state |= QV_VSTATE_capture;
        int mode = is_listed_capture(edt, tokens, listPos, end, name) ? !byReference : byReference;
        if (!add_capture_record(edt, cs, rec, mode))
            break;
    }
    free(seen);
}

/* Rows that mark a capture name at a pre-code position as a local of an
 * outer function: found while the enclosing body was compiled beforehand
 * for its captures (the outer function's records still in the table),
 * reported when the body is compiled for its code, where that function's
 * records are gone. They carry no function and sit with the file-scope
 * rows, which every function keeps. */
#define OUTER_CAPTURE_MARK (-2)

static int outer_capture_row(QVPP *edt, unsigned char *tokens, int at)
{
    for (int i = 0; i < edt->lamb_gCnt && i < edt->lambCnt && edt->lambPos; i++) {
        const LAMBDAT *r = &edt->lambPos[i];
        if (r->parapos == 0 && r->endpos == OUTER_CAPTURE_MARK && r->srcptr == tokens && r->ipos == at)
            return i;
    }
    return -1;
}

static int lambda_row_room(QVPP *edt);

/* The mark's copy of the capture record made for the name (its lineNo is
 * the stored-text row + 1): only one whose type names no record that may
 * be gone by then (a class or type record among the function's own). */
static const unsigned char *outer_capture_copy(QVPP *edt, int row)
{
    int k = edt->lambPos[row].lineNo - 1;
    if (k < 0 || k >= edt->template_srccnt || edt->template_srcPointer[k].len != CAPTURE_RECORD_SIZE)
        return NULL;
    return edt->template_srcPointer[k].buf;
}

/* 1 for a record that stays when the function being compiled ends (one
 * before its locals). In a lambda pass the function is the lambda, whose
 * enclosing function's records lie before it too: none is taken. */
static int record_outlives_function(QVPP *edt, int rec)
{
    return !edt->lamb_flag && rec > 0 && rec < edt->local_stable_cnt;
}

static void note_outer_capture(QVPP *edt, unsigned char *tokens, int at, const unsigned char *record)
{
    if (outer_capture_row(edt, tokens, at) >= 0 || edt->lamb_gCnt > edt->lambCnt || !lambda_row_room(edt))
        return;
    const VAR_HEAD *h = (const VAR_HEAD *)record;
    int lasting = (h->structPos == 0 || record_outlives_function(edt, h->structPos)) &&
                  (h->funcRet == 0 || record_outlives_function(edt, h->funcRet));
    int copy = lasting && h->type != QV_VAR_typedef
                   ? store_token_text(edt, NULL, CAPTURE_RECORD_SIZE, record) : -1;
    LAMBDAT *rows = edt->lambPos;
    memmove(rows + edt->lamb_gCnt + 1, rows + edt->lamb_gCnt,
            sizeof(LAMBDAT) * (size_t)(edt->lambCnt - edt->lamb_gCnt));
    LAMBDAT *r = &rows[edt->lamb_gCnt];
    r->srcptr = tokens;
    r->ipos = at;
    r->endpos = OUTER_CAPTURE_MARK;
    r->parapos = 0;
    r->lineNo = copy + 1;
    edt->lamb_gCnt++;
    edt->lambCnt++;
}

/* Marks the names of the capture lists nested in a lambda's text [p, end)
 * that are locals or arguments of the function being compiled: when the
 * lambda's body is compiled later, such a name that it does not see is a
 * local of an outer function. A `[` after a name, `)` or `]` subscripts. */
static void mark_nested_captures(QVPP *edt, unsigned char *tokens, int p, int end)
{
    unsigned char c = 0, prev = '(';
    int prevKeyword = 0;
    while ((p = peek_token(tokens, p, end, &c)) < end) {
        int n = op_token_size(tokens, p, end);
        if (c == '[' && prev != ')' && prev != ']' && (prev >= QV_HEAD_BYTE_END || prevKeyword)) {
            unsigned char d = 0;
            int byReference = 0;
            for (int q = p + 1; (q = peek_token(tokens, q, end, &d)) < end && d != ']' && d != '[';) {
                int m = op_token_size(tokens, q, end);
                if (d == QV_HEAD_BYTE_VARIABLE) {
                    int name = token_name_id(edt, tokens, q, end);
                    int varpos = name;
                    int line = edt->lineNo;
                    int rec = name < QV_KEYW_BASE ? QV_compile_get_variablename(edt, &varpos, 0) : 0;
                    edt->lineNo = line;
                    if (varpos != QV_KEYW_hasName_noDef && record_is_usable(edt, rec) &&
                        !QV_is_value_class((unsigned int)varpos)) {
                        unsigned int v = (unsigned int)QV_var_head(edt, rec)->value;
                        if (QV_is_value_local(v) || QV_is_value_arg(v)) {
                            CAPTURES one;
                            memset(&one, 0, sizeof one);
                            if (add_capture_record(edt, &one, rec, byReference))
                                note_outer_capture(edt, tokens, q, one.bytes);
                            free(one.bytes);
                        }
                    }
                }
                byReference = d == '&';
                q += m > 0 ? m : 1;
            }
        }
        prevKeyword = c == QV_HEAD_BYTE_VARIABLE && token_name_id(edt, tokens, p, end) >= QV_KEYW_BASE;
        prev = c;
        p += n > 0 ? n : 1;
    }
}

/* Appends a capture record copied from a mark at the next closure offset;
 * 0 after C1111. */
static int add_capture_copy(QVPP *edt, CAPTURES *cs, const unsigned char *record)
{
    if (!reserve_capture(edt, cs))
        return 0;
    VAR_HEAD *h = capture_head(cs, cs->count++);
    memcpy(h, record, CAPTURE_RECORD_SIZE);
    h->value = (int)(QV_ISVAR_CLASS | (unsigned int)cs->closure);
    cs->closure += ((int)h->filePos + 3) & ~3;
    return 1;
}

/* Reads the list after `[` up to `]` (*pos after it); *dflt '&', '=' or 0.
 * 0 on a syntax error (reported). */
static int read_capture_list(QVPP *edt, unsigned char *tokens, int *pos, int end, CAPTURES *cs,
                             int *dflt)
{
    unsigned char c = 0;
    int p = next_token(edt, tokens, *pos + 1, end, &c);
    *dflt = 0;
    if ((c == '&' || c == '=') ) {
        unsigned char d = 0;
        int q = peek_token(tokens, p + 1, end, &d);
        if (d == ']' || d == ',') {
            *dflt = c;
            if (edt->compiling_funcParapos)
                capture_all_locals(edt, cs, tokens, q, end, c == '&');
            p = next_token(edt, tokens, p + 1, end, &c);
            if (c == ',') {
                p = next_token(edt, tokens, p + 1, end, &c);
                if (c == ']') {
                    report_syntax_char(edt, ']', LOC_LAMBDA_SYNTAX);
                    return 0;
                }
            }
        }
    } else if (c == ',') {
        report_syntax_char(edt, ',', LOC_LAMBDA_SYNTAX);
        return 0;
    }
    while (c != ']') {
        int byReference = 0;
        if (c == '&') {
            byReference = 1;
            p = next_token(edt, tokens, p + 1, end, &c);
        }
        if (c != QV_HEAD_BYTE_VARIABLE) {
            report_syntax_token(edt, tokens, p, end, LOC_LAMBDA_SYNTAX);
            return 0;
        }
        int name = token_name_id(edt, tokens, p, end);
        int after = p + op_token_size(tokens, p, end);
        if (byReference && name == edt->CC_KEYW_this) {
            report_syntax_token(edt, tokens, p, end, LOC_LAMBDA_SYNTAX);
            return 0;
        }
        int varpos = name;
        int rec = QV_compile_get_variablename(edt, &varpos, 0);
        if (varpos == QV_KEYW_hasName_noDef || !record_is_usable(edt, rec)) {
            int mark = outer_capture_row(edt, tokens, p);
            if (mark >= 0) {
                /* A local of an outer function, seen while its records
                 * were still there: the record made then stands in. */
                QV_compile_err(3493, edt, QV_KEYW_hasName_noDef, name, LOC_LAMBDA_CAPTURE, 0, QV_LINE_ERR);
                const unsigned char *copy = outer_capture_copy(edt, mark);
                if (copy && find_capture(cs, name) < 0 && !add_capture_copy(edt, cs, copy))
                    return 0;
            } else {
                QV_compile_err(3481, edt, name, 0, 0, 0, QV_LINE_ERR);
            }
        } else {
            unsigned int v = (unsigned int)QV_var_head(edt, rec)->value;
            int local = QV_is_value_local(v) || QV_is_value_arg(v);
            int outer = rec < edt->local_stable_cnt || !edt->compiling_funcParapos;
            int member = QV_is_value_class((unsigned int)varpos) || QV_is_value_class(v);
            int outerCapture = (member && !QV_Get_STRUCT_parent(edt, rec) && outer) || (!member && local && outer);
            if (member && QV_Get_STRUCT_parent(edt, rec)) {
                QV_compile_err(3480, edt, QV_KEYW_hasName_noDef, name, LOC_LAMBDA_CAPTURE, 0,
                               QV_LINE_ERR);
            } else if (outerCapture) {
                /* A local of an outer function (or a capture of the
                 * enclosing lambda made there). */
                QV_compile_err(3493, edt, QV_KEYW_hasName_noDef, name, LOC_LAMBDA_CAPTURE, 0,
                               QV_LINE_ERR);
            } else if (!member && !local && QV_var_head(edt, rec)->type != QV_VAR_typedef) {
                QV_compile_err(3480, edt, QV_KEYW_hasName_noDef, name, LOC_LAMBDA_CAPTURE, 0,
                               QV_LINE_ERR);
            }
            int again = find_capture(cs, name);
            if (again >= 0 && name == edt->CC_KEYW_this && *dflt) {
                /* `[=, this]` and `[&, this]` name what the default took. */
            } else if (again >= 0) {
                if (!*dflt || is_listed_capture(edt, tokens, after, end, name))
                    QV_compile_err(3483, edt, name, 0, 0, 0, QV_LINE_ERR);
                else if (*dflt == '&' && byReference)
                    QV_compile_err(3488, edt, name, 0, 0, 0, QV_LINE_ERR);
                else if (*dflt == '=' && !byReference)
                    QV_compile_err(3489, edt, name, 0, 0, 0, QV_LINE_ERR);
            } else if (!add_capture_record(edt, cs, rec, byReference)) {
                return 0;
            } else if (outerCapture && edt->lamb_flag) {
                note_outer_capture(edt, tokens, p, cs->bytes + (size_t)(cs->count - 1) * CAPTURE_RECORD_SIZE);
            }
        }
        p = next_token(edt, tokens, after, end, &c);
        if (c == ',') {
            p = next_token(edt, tokens, p + 1, end, &c);
            if (c == ']') {
                report_syntax_char(edt, ']', LOC_LAMBDA_SYNTAX);
                return 0;
            }
            continue;
        }
        if (c != ']') {
            report_syntax_token(edt, tokens, p, end, LOC_LAMBDA_SYNTAX);
            return 0;
        }
    }
    *pos = p + 1;
    return 1;
}

/* ------------------------------------------------------------------------
 * Declaration and the discovery compile
 */
static int lambda_row_room(QVPP *edt)
{
    if (edt->lambCnt < edt->lambLen)
        return 1;
    long long bytes = ((long long)edt->lambLen + LAMBDA_ROWS_STEP) * (long long)sizeof(LAMBDAT);
    LAMBDAT *rows = bytes > 0x7FFFFFFF ? NULL : (LAMBDAT *)realloc(edt->lambPos, (size_t)bytes);
    if (!rows) {
        QV_compile_err(1111, edt, LOC_LAMBDA_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    edt->lambPos = rows;
    edt->lambLen += LAMBDA_ROWS_STEP;
    return 1;
}

static int lambda_of_type_record(QVPP *edt, int rec);

static int function_type_returns_void_or_pointer(QVPP *edt, const QV_VAR_ATTR *target)
{
    if (!target || target->varBaseType != QV_VAR_func)
        return 0;
    int type = target->varArypos ? target->varArypos : target->varFuncpos;
    if (!record_is_usable(edt, type))
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, type);
    /* A lambda object is returned through a result slot, which the
     * parameters must know before the body is compiled. */
    if (h->stars == 1 && h->baseType == QV_VAR_func &&
        get_lambda_closure_size(edt, lambda_of_type_record(edt, h->funcRet)) > 0)
        return 0;
    return h->stars > 0 || h->baseType == QV_VAR_void;
}

/* Compiles the body into a scratch buffer with the lambda pass set: marks
 * the capture records used and settles a deduced return type. */
static void discover_body(QVPP *edt, unsigned char *tokens, int func)
{
    QV_BUFFER scratch = { NULL, 0, 0 };
    QV_BUFFER savedCode = edt->qv_CodeFunc;
    edt->qv_CodeFunc = scratch;
    int savedFunc = edt->compiling_funcParapos;
    int savedLocal = edt->local_stable_cnt;
    int savedLambFlag = edt->lamb_flag;
    int savedWarn = edt->nowr_warn;
    int savedErr = edt->lineErr;
    int savedLine = edt->lineNo;
    int savedFile = edt->qv_headCurrentNo;
    int savedLabels = edt->labelgoto.lcnt, savedGotos = edt->labelgoto.gcnt;
    int savedSwitch = edt->func_switchCnt, savedCase = edt->func_caseCnt;
    int savedDestructors = edt->localDestructormem.cnt;
    int savedLambCnt = edt->lambCnt, savedFileLambs = edt->lamb_gCnt;
    edt->lamb_flag = savedFunc ? 1 : 2;
    edt->nowr_warn = 1;
    int savedRows = edt->classfunc_No;
    compile_deferred_bodies(edt, tokens, func, NULL);
    /* The lambdas nested in the body are declared again when the body is
     * compiled for real: the bodies of this pass's copies are dropped, or
     * their diagnostics would come twice. */
    for (int i = savedRows; i < edt->classfunc_No; i++) {
        int f = edt->classfunc_ptr[i].yParapos;
        if (f != func && record_is_usable(edt, f) && (GET_PARA_STATE(edt, f) & QV_VSTATE_lamb_func))
            edt->classfunc_ptr[i].class_init_flag = CFD_KIND_DONE;
    }
    free(edt->qv_CodeFunc.buf);
    edt->qv_CodeFunc = savedCode;
    edt->compiling_funcParapos = savedFunc;
    edt->local_stable_cnt = savedLocal;
    edt->lamb_flag = savedLambFlag;
    edt->nowr_warn = savedWarn;
    edt->lineErr = savedErr;
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
    edt->labelgoto.lcnt = savedLabels;
    edt->labelgoto.gcnt = savedGotos;
    edt->func_switchCnt = savedSwitch;
    edt->func_caseCnt = savedCase;
    edt->localDestructormem.cnt = savedDestructors;
    /* Marks of outer-function captures stay (they were inserted with the
     * file-scope rows); the lambdas the pass declared go. */
    int marks = edt->lamb_gCnt > savedFileLambs ? edt->lamb_gCnt - savedFileLambs : 0;
    if (edt->lambCnt > savedLambCnt + marks)
        edt->lambCnt = savedLambCnt + marks;
}

/* After a default capture's discovery: the used records only, with new
 * consecutive offsets; the closure size. */
static int compact_captures(unsigned char *bytes, int *length)
{
    int n = *length / CAPTURE_RECORD_SIZE, kept = 0, closure = 0;
    for (int i = 0; i < n; i++) {
        VAR_HEAD *h = (VAR_HEAD *)(bytes + (size_t)i * CAPTURE_RECORD_SIZE);
        if (!(h->state & QV_VSTATE_capture))
            continue;
        if (kept != i)
            memmove(bytes + (size_t)kept * CAPTURE_RECORD_SIZE, h, CAPTURE_RECORD_SIZE);
        h = (VAR_HEAD *)(bytes + (size_t)kept * CAPTURE_RECORD_SIZE);
        if (h->type != QV_VAR_typedef) {
            h->value = (int)(QV_ISVAR_CLASS | (unsigned int)closure);
            closure += ((int)h->filePos + 3) & ~3;
        }
        kept++;
    }
    *length = kept * CAPTURE_RECORD_SIZE;
    return closure;
}

static unsigned int lambda_convention(QVPP *edt, int keyword)
{
    const QV_VAR_ATTR *target = edt->lambAttr;
    unsigned int bits = QV_VSTATE_stdcall | QV_VSTATE_fastcall;
    if (target && target->varBaseType == QV_VAR_func)
        return target->varState & bits;
    if (edt->lamb_no_retFlag && record_is_usable(edt, edt->compiling_funcParapos))
        return GET_PARA_STATE(edt, edt->compiling_funcParapos) & bits;
    if (keyword == QV_KEYWORD_fastcall)
        return QV_VSTATE_fastcall;
    if (keyword == QV_KEYWORD_cdecl)
        return 0;
    return QV_VSTATE_stdcall;
}

/* Declares the lambda's function at p (the `(`); the record or 0. */
static int declare_lambda(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    RECORD_SWITCH sw;
    if (!switch_to_global_records(edt, &sw)) {
        report_syntax_token(edt, tokens, *pos, end, LOC_LAMBDA_ROOM);
        return 0;
    }
    DECL_SPEC spec;
    memset(&spec, 0, sizeof spec);
    spec.kind = spec.baseKind = QV_VAR_void;
    spec.mode = DECL_MODE_LAMBDA;
    spec.specLow = DSPEC_AUTO;     /* the return type: trailing, or from the body */
    STATEMENT_CONTEXT context;
    memset(&context, 0, sizeof context);
    int name = make_anon_name(edt, 1);
    unsigned char next = 0;
    int frame = 0;
    unsigned char savedHtml = edt->html_flag;
    unsigned char savedNoRet = edt->lamb_no_retFlag;
    edt->html_flag = 0;
    edt->lamb_no_retFlag = 0;
    int func = declare_declarator(edt, tokens, pos, end, QV_KEYW_hasName_noDef, &name, &next,
                                  &spec, &context, &frame, 0, NULL);
    edt->lamb_no_retFlag = savedNoRet;
    edt->html_flag = savedHtml;
    switch_back_to_function_records(edt, &sw);
    if (!record_is_usable(edt, func) || !(GET_PARA_STATE(edt, func) & QV_VSTATE_function))
        return 0;
    return func;
}

/* A lambda written without a parameter list (`[] { ... }`) is declared
 * from a copy of its body behind an empty list; *pos (the `{`) is moved
 * behind the body. The body is kept as a copy, as for any text other than
 * the pre-code. */
static int declare_lambda_without_list(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    int bodyEnd = skip_balanced_group(tokens, *pos, end);
    int length = bodyEnd - *pos;
    unsigned char *text = (unsigned char *)calloc((size_t)length + 8, 1);
    if (!text) {
        QV_compile_err(1111, edt, LOC_LAMBDA_MEMORY, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    text[0] = '(';
    text[1] = ')';
    memcpy(text + 2, tokens + *pos, (size_t)length);
    int p = 0;
    int func = declare_lambda(edt, text, &p, length + 2);
    free(text);
    *pos += p > 2 ? p - 2 : 0;
    return func;
}

/* The position after a refused lambda: its list, its parameters and its
 * body, as far as they are there. */
static int skip_lambda_text(QVPP *edt, unsigned char *tokens, int start, int end)
{
    int p = skip_balanced_group(tokens, start, end);
    unsigned char c = 0;
    int q = peek_token(tokens, p, end, &c);
    if (c == '(') {
        p = skip_balanced_group(tokens, q, end);
        q = peek_token(tokens, p, end, &c);
        while (c == QV_HEAD_BYTE_VARIABLE) {
            p = q + op_token_size(tokens, q, end);
            q = peek_token(tokens, p, end, &c);
        }
    }
    if (c == '{') {
        p = skip_balanced_group(tokens, q, end);
        /* and the call of the lambda where it is written */
        q = peek_token(tokens, p, end, &c);
        if (c == '(')
            p = skip_balanced_group(tokens, q, end);
    }
    int line = edt->lineNo;
    next_token(edt, tokens, start, p, &c);
    edt->lineNo = line;
    return p;
}

int compile_lambda(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                   int *frame, QV_VAR_ATTR *attr, int asmLambda, int conventionKeyword)
{
    (void)frame;
    int start = *pos;
    int func = 0;
    for (int i = 0; i < edt->lambCnt && edt->lambPos; i++) {
        const LAMBDAT *row = &edt->lambPos[i];
        if (row->srcptr == tokens && row->ipos == start && record_is_usable(edt, row->parapos)) {
            func = row->parapos;
            *pos = row->endpos;
            edt->lineNo = row->lineNo;
            break;
        }
    }
    if (!func) {
        int savedWarn = edt->nowr_warn;
        if (!edt->lamb_flag)
            edt->nowr_warn = 0;
        CAPTURES cs;
        memset(&cs, 0, sizeof cs);
        int dflt = 0;
        int p = start;
        int ok = read_capture_list(edt, tokens, &p, end, &cs, &dflt) && !cs.failed;
        int listEnd = p;
        unsigned char c = 0;
        if (ok) {
            p = next_token(edt, tokens, p, end, &c);
            if (c != '(' && c != '{') {
                report_syntax_token(edt, tokens, p, end, LOC_LAMBDA_SYNTAX);
                ok = 0;
            }
        }
        if (ok && !lambda_row_room(edt))
            ok = 0;
        int errorsBefore = edt->lineErr;
        if (ok)
            func = c == '{' ? declare_lambda_without_list(edt, tokens, &p, end)
                            : declare_lambda(edt, tokens, &p, end);
        int row = func ? find_class_function_row(edt, func) : -1;
        if (func && row < 0)
            func = 0;
        if (!func) {
            free(cs.bytes);
            /* A declaration that failed without a word of its own. */
            if (ok && edt->lineErr == errorsBefore)
                report_syntax_token(edt, tokens, p, end, LOC_LAMBDA_SYNTAX);
            edt->nowr_warn = savedWarn;
            *pos = skip_lambda_text(edt, tokens, start, end);
            /* The int 0 stands for the refused lambda, so that the
             * expression around it reports nothing more. */
            if (attr) {
                memset(attr, 0, sizeof *attr);
                attr->varType = attr->varBaseType = QV_VAR_int;
                attr->varBaseSize = 4;
                attr->exp_type = QV_EXPIS_const;
            }
            if (code)
                emit_op_int(edt, code, QV_CODE_ipush, 0);
            return QV_EXPIS_const;
        }
        if (edt->compiling_funcParapos)
            mark_nested_captures(edt, tokens, listEnd, p);
        CLASSFUNCDAT *cfd = &edt->classfunc_ptr[row];
        cfd->lambCap.ptr = cs.count ? cs.bytes : NULL;
        cfd->lambCap.pLen = cs.count * CAPTURE_RECORD_SIZE;
        cfd->lambCap.vLen = cs.closure;
        cfd->lambCap.alignVal = edt->alignVal;
        if (!cs.count)
            free(cs.bytes);
        /* A lambda in a member function is compiled in the enclosing
         * class: it sees the class's names, and its members when it
         * captured `this`. */
        cfd->func_class_Parapos = edt->func_class_Parapos;
        if (asmLambda)
            SET_PARA_STATE(edt, func, QV_VSTATE_naked);
        CLS_PARA_STATE(edt, func, QV_VSTATE_stdcall | QV_VSTATE_fastcall);
        SET_PARA_STATE(edt, func, lambda_convention(edt, conventionKeyword) | QV_VSTATE_lamb_func |
                                      QV_VSTATE_referenced);
        QV_var_head(edt, func)->lastPos = edt->compiling_funcParapos;

        int deduce = cfd->lamb_no_retFlag && !function_type_returns_void_or_pointer(edt, edt->lambAttr);
        if (dflt || deduce) {
            unsigned char kind = cfd->class_init_flag;
            discover_body(edt, tokens, func);
            row = find_class_function_row(edt, func);
            if (row >= 0) {
                cfd = &edt->classfunc_ptr[row];
                cfd->class_init_flag = kind;
                if (dflt && cfd->lambCap.ptr) {
                    cfd->lambCap.vLen = compact_captures(cfd->lambCap.ptr, &cfd->lambCap.pLen);
                    if (cfd->lambCap.pLen == 0) {
                        free(cfd->lambCap.ptr);
                        cfd->lambCap.ptr = NULL;
                    }
                }
            }
        }
        if (row >= 0) {
            cfd = &edt->classfunc_ptr[row];
            if (cfd->lambCap.ptr) {
                if (store_token_text(edt, cfd->lambCap.ptr, cfd->lambCap.pLen, NULL) < 0)
                    QV_compile_err(1111, edt, LOC_LAMBDA_MEMORY, 0, 0, 0, QV_LINE_ERR);
                if (GET_PARA_STATE(edt, func) & QV_VSTATE_mutable)
                    for (int i = 0; i < cfd->lambCap.pLen / CAPTURE_RECORD_SIZE; i++)
                        ((VAR_HEAD *)(cfd->lambCap.ptr + (size_t)i * CAPTURE_RECORD_SIZE))->constStars = 0;
            }
        }
        /* The discovery compile may have taken the room made above (rows
         * of nested lambdas and outer-capture marks). */
        if (lambda_row_room(edt)) {
            LAMBDAT *r = &edt->lambPos[edt->lambCnt++];
            r->srcptr = tokens;
            r->ipos = start;
            r->endpos = p;
            r->parapos = func;
            r->lineNo = edt->lineNo;
            if (!edt->compiling_funcParapos)
                edt->lamb_gCnt = edt->lambCnt;
        }
        *pos = p;
        edt->nowr_warn = savedWarn;
    }
    QV_compile_parapos_to_pattr(edt, func, attr);
    attr->varState |= QV_VSTATE_function;
    attr->varParapos = func;
    attr->varFuncpos = func;
    attr->exp_type = QV_EXPIS_val;
    if (code && code->len < 0x70000000)
        emit_op_int(edt, code, QV_CODE_funcpush, QV_compile_get_defpos(edt, func));
    return QV_EXPIS_val;
}

/* ------------------------------------------------------------------------
 * Closures
 */
static const LAMP_CAPDAT *lambda_captures(QVPP *edt, int func)
{
    if (!record_is_usable(edt, func) || !(GET_PARA_STATE(edt, func) & QV_VSTATE_lamb_func))
        return NULL;
    int row = find_class_function_row(edt, func);
    if (row < 0)
        return NULL;
    const LAMP_CAPDAT *cap = &edt->classfunc_ptr[row].lambCap;
    return cap->ptr && cap->pLen > 0 ? cap : NULL;
}

int push_captured_this(QVPP *edt, QV_BUFFER *code)
{
    int f = edt->compiling_funcParapos;
    if (!edt->func_class_Parapos || !record_is_usable(edt, f) ||
        !(GET_PARA_STATE(edt, f) & QV_VSTATE_lamb_func))
        return 0;
    int varpos = edt->CC_KEYW_this;
    int rec = QV_compile_get_variablename(edt, &varpos, 0);
    if (varpos == QV_KEYW_hasName_noDef || !record_is_usable(edt, rec) ||
        !QV_is_value_class((unsigned int)GET_PARA_VALUE(edt, rec)) || QV_Get_STRUCT_parent(edt, rec)) {
        /* An object's member in a lambda that has no `this` of its own. */
        QV_compile_err(2065, edt, QV_KEYW_hasName_noDef, edt->CC_KEYW_this, LOC_LAMBDA_NO_THIS, 0,
                       QV_LINE_ERR);
        return 0;
    }
    SET_PARA_STATE(edt, rec, QV_VSTATE_referenced);
    emit_closure_address(edt, code, GET_PARA_VALUE(edt, rec));
    emit_op(edt, code, QV_CODE_iload);
    return 1;
}

int get_lambda_closure_size(QVPP *edt, int funcRecord)
{
    const LAMP_CAPDAT *cap = lambda_captures(edt, funcRecord);
    return cap ? cap->vLen : 0;
}

/* The lambda function behind an attribute: the function itself, or the one
 * a lambda-typed object's type record names. */
static int lambda_of_attribute(QVPP *edt, const QV_VAR_ATTR *attr)
{
    if (!attr)
        return 0;
    int candidates[3] = { attr->varArypos, attr->varFuncpos, attr->varParapos };
    for (int i = 0; i < 3; i++) {
        int rec = candidates[i];
        if (!record_is_usable(edt, rec) || !(GET_PARA_STATE(edt, rec) & QV_VSTATE_lamb_func))
            continue;
        const VAR_HEAD *h = QV_var_head(edt, rec);
        if (h->type == QV_VAR_typedef)
            return record_is_usable(edt, h->lastPos) ? h->lastPos : 0;
        return rec;
    }
    return 0;
}

/* The lambda a type record names: a lambda's function type made for its
 * objects (lamb_func, the lambda in lastPos). */
static int lambda_of_type_record(QVPP *edt, int rec)
{
    if (!record_is_usable(edt, rec) || !(GET_PARA_STATE(edt, rec) & QV_VSTATE_lamb_func))
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, rec);
    if (h->type != QV_VAR_typedef)
        return 0;
    return record_is_usable(edt, h->lastPos) ? h->lastPos : 0;
}

int lambda_result_size(QVPP *edt, const QV_VAR_ATTR *result)
{
    if (!result || result->varBaseType != QV_VAR_func || result->varStars != 1 ||
        (result->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        return 0;
    int type = result->varArypos;
    /* A function value names itself; its result type is its record's. */
    int f = result->varParapos;
    if ((result->varState & QV_VSTATE_function) && record_is_usable(edt, f) &&
        QV_var_head(edt, f)->type != QV_VAR_typedef && IS_PARA_STATE(edt, f, QV_VSTATE_function))
        type = QV_var_head(edt, f)->funcRet;
    int size = get_lambda_closure_size(edt, lambda_of_type_record(edt, type));
    return size > 0 ? 4 + size : 0;
}

int deduce_lambda_object_result(QVPP *edt, int func, const QV_VAR_ATTR *value)
{
    int type = 0;
    if (value->varState & QV_VSTATE_function) {
        int inner = value->varParapos;
        if (get_lambda_closure_size(edt, inner) <= 0)
            return 0;
        QV_VAR_ATTR f;
        QV_compile_parapos_to_pattr(edt, inner, &f);
        f.varState |= QV_VSTATE_function;
        type = make_derived_type(edt, &f, 0, 0);
        if (!type)
            return 0;
        SET_PARA_STATE(edt, type, QV_VSTATE_lamb_func);
        QV_set_Func_Last_pos(edt, type, inner);
    } else if (value->varStars == 1 && lambda_of_type_record(edt, value->varArypos)) {
        type = value->varArypos;
    } else {
        return 0;
    }
    VAR_HEAD *h = QV_var_head(edt, func);
    h->type = QV_VAR_address;
    h->baseType = QV_VAR_func;
    h->structPos = 0;
    h->stars = 1;
    h->constStars = 0;
    h->funcRet = type;
    h->size = QV_get_SIZE_pos(edt, type);
    return 1;
}

int get_lambda_object_closure_size(QVPP *edt, QV_VAR_ATTR *attr)
{
    if (!attr || attr->varBaseType != QV_VAR_func || attr->varStars > 1)
        return 0;
    return get_lambda_closure_size(edt, lambda_of_attribute(edt, attr));
}

/* Pushes the value an item takes: the variable's address (by reference) or
 * its bytes (by value). */
static void push_capture_source(QVPP *edt, QV_BUFFER *code, const VAR_HEAD *h)
{
    unsigned int v = (unsigned int)h->lastPos;
    int ofReference = (v & CAPTURE_OF_REFERENCE) != 0;
    int byValue = (v & CAPTURE_BY_VALUE) != 0;
    unsigned int from = v & ~CAPTURE_FLAGS;
    if (QV_is_value_class(from))
        emit_closure_address(edt, code, (int)from);     /* a capture of the enclosing lambda */
    else
        emit_var_address(edt, code, (int)from);
    if (ofReference)
        emit_op(edt, code, QV_CODE_iload);
    if (byValue)
        emit_op_int(edt, code, QV_CODE_structload, (int)h->filePos);
}

/* Writes every item at the variable's address + extra + its offset. */
static void emit_items(QVPP *edt, QV_BUFFER *code, const LAMP_CAPDAT *cap, int baseVar,
                       int extra)
{
    int n = cap->pLen / CAPTURE_RECORD_SIZE;
    for (int i = 0; i < n; i++) {
        const VAR_HEAD *h = (const VAR_HEAD *)(cap->ptr + (size_t)i * CAPTURE_RECORD_SIZE);
        if (h->type == QV_VAR_typedef)
            continue;
        int offset = (int)((unsigned int)h->value & 0x0FFFFFFFu) + extra;
        push_capture_source(edt, code, h);
        emit_var_address(edt, code, baseVar);
        emit_add_constant(edt, code, offset);
        if ((unsigned int)h->lastPos & CAPTURE_BY_VALUE)
            emit_op_int(edt, code, QV_CODE_structstore, (int)h->filePos);
        else
            emit_op(edt, code, QV_CODE_istore);
        emit_op(edt, code, QV_CODE_pop);
    }
}

int emit_lambda_closure(QVPP *edt, QV_BUFFER *code, int *frame, int mark, int funcRecord,
                        int target, int baseOffset)
{
    if (edt->lamb_flag || !code)
        return 0;
    const LAMP_CAPDAT *cap = lambda_captures(edt, funcRecord);
    if (!cap || cap->vLen <= 0)
        return 0;
    CODE_SAVE saved;
    int moved = 0;
    if (mark >= 0 && mark < code->cnt) {
        if (!save_code_tail(edt, code, mark, &saved))
            return 0;
        moved = 1;
    }
    int size = cap->vLen;
    if (target == -1) {
        /* A call where the lambda is written: a temporary closure whose
         * address is the call's object. */
        int temp = alloc_local_temp(edt, frame, size);
        emit_items(edt, code, cap, temp, 0);
        emit_var_address(edt, code, temp);
        emit_op(edt, code, QV_CODE_popecx);
    } else if (target == -3) {
        /* A lambda object in a temporary: the function's address on the
         * stack becomes its first word; the temporary's address is pushed. */
        int temp = alloc_local_temp(edt, frame, size + 4);
        emit_store_int_to_var(edt, code, temp);
        emit_items(edt, code, cap, temp, 4);
        emit_var_address(edt, code, temp);
    } else if (target == -2) {
        /* Call arguments: the closure's bytes are pushed before the code
         * after the mark (the function word), so that the argument is a
         * lambda object, its word first. */
        int temp = alloc_local_temp(edt, frame, size);
        emit_items(edt, code, cap, temp, 0);
        emit_var_address(edt, code, temp);
        emit_op_int(edt, code, QV_CODE_structload, size);
        unsigned char argvar[3] = { QV_CODE_argvar, 0, QV_CODE_argvar };
        emit_code_bytes(edt, code, argvar, 3);
    } else if (target == -5) {
        /* As -3, in static storage: a static reference's lambda object,
         * built once by the guarded initialisation. */
        int temp = (edt->qv_vapstatic + 3) & ~3;
        edt->qv_vapstatic = temp + size + 4;
        add_global_var_row(edt, temp, size + 4, 0, -1, 0);
        emit_store_int_to_var(edt, code, temp);
        emit_items(edt, code, cap, temp, 4);
        emit_var_address(edt, code, temp);
    } else if (target == -4) {
        /* A closure object in place: the items behind its word at the
         * base offset. */
        emit_items(edt, code, cap, baseOffset, 4);
    } else {
        /* A lambda-typed object: the items follow its function word. */
        emit_items(edt, code, cap, target, 4 + (baseOffset > 0 ? baseOffset : 0));
    }
    if (moved)
        restore_code_tail(edt, code, &saved);
    edt->has_lamb_run = 1;
    return size;
}

int assign_lambda_closure(QVPP *edt, QV_BUFFER *code, int *frame, int varPos,
                          QV_VAR_ATTR *target, QV_VAR_ATTR *value)
{
    if (!target || !value)
        return 0;
    int func = lambda_of_attribute(edt, value);
    int size = get_lambda_closure_size(edt, func);
    if (size <= 0 || lambda_of_attribute(edt, target) != func)
        return 0;
    if (!(value->varState & QV_VSTATE_function)) {
        /* A lambda object with captures has no copy assignment; an
         * initialisation copies it from its address (lambda_object_copy_size). */
        if (varPos == -1)
            QV_compile_err(2280, edt, func, LOC_LAMBDA_ASSIGN, 0, 0, QV_LINE_ERR);
        else
            report_unsupported(edt, "lambda copy", 35);
        return 0;
    }
    /* Nor from the lambda itself: only an initialisation builds the
     * closure in the object (a static's or a local's). */
    if (varPos == -1) {
        QV_compile_err(2280, edt, func, LOC_LAMBDA_ASSIGN, 0, 0, QV_LINE_ERR);
        return 0;
    }
    emit_lambda_closure(edt, code, frame, -1, func, varPos, 0);
    return 1;
}

int lambda_object_copy_size(QVPP *edt, QV_VAR_ATTR *target, QV_VAR_ATTR *value)
{
    if (!target || !value || (value->varState & QV_VSTATE_function) ||
        (target->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) ||
        target->varStars != value->varStars)
        return 0;
    int func = lambda_of_attribute(edt, value);
    int size = get_lambda_closure_size(edt, func);
    if (size <= 0 || lambda_of_attribute(edt, target) != func)
        return 0;
    return 4 + size;
}

/* The capturing lambda of an object type (one pointer level of the
 * lambda's function type, no function itself), or 0. */
static int object_lambda(QVPP *edt, const QV_VAR_ATTR *type)
{
    if (!type || type->varBaseType != QV_VAR_func || type->varStars != 1 ||
        (type->varState & QV_VSTATE_function))
        return 0;
    int func = lambda_of_attribute(edt, type);
    return get_lambda_closure_size(edt, func) > 0 ? func : 0;
}

int lambda_object_size(QVPP *edt, const QV_VAR_ATTR *attr)
{
    int func = object_lambda(edt, attr);
    return func ? 4 + get_lambda_closure_size(edt, func) : 0;
}

int lambda_without_default(QVPP *edt, QV_VAR_ATTR *type)
{
    if (type && (type->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        return 0;
    return object_lambda(edt, type);
}

int is_lambda_function_of(QVPP *edt, QV_VAR_ATTR *type, int func)
{
    return get_lambda_closure_size(edt, func) > 0 && lambda_of_attribute(edt, type) == func;
}

int is_lambda_object_of(QVPP *edt, QV_VAR_ATTR *type, QV_VAR_ATTR *value)
{
    if (!type || !value || (value->varState & QV_VSTATE_function))
        return 0;
    int func = lambda_of_attribute(edt, value);
    return get_lambda_closure_size(edt, func) > 0 && lambda_of_attribute(edt, type) == func;
}

int bind_lambda_reference(QVPP *edt, QV_BUFFER *code, int *frame, QV_VAR_ATTR *referred,
                          QV_VAR_ATTR *value, int isStatic)
{
    if (!(value->varState & QV_VSTATE_function))
        return 0;
    int func = lambda_of_attribute(edt, value);
    if (get_lambda_closure_size(edt, func) <= 0 || lambda_of_attribute(edt, referred) != func)
        return 0;
    return emit_lambda_closure(edt, code, frame, -1, func, isStatic ? -5 : -3, 0) > 0;
}
