/* function_def.cpp - one function body into VM code and a function-table
 * row: the local record area, the parameter records and `this`, the body
 * in function mode, then the closing of the body (destructors of a void
 * function, the final return, the missing-return reports, labels and
 * gotos, the switch tables, the frame size) and the row.
 *
 * Symbol table while a body compiles:
 *   [old end, func_TblPos)  the local record area: global records made
 *                           meanwhile grow from its start; a record trailer
 *                           {free length, name 0} at its end lets a backwards
 *                           walk pass the free part as one nameless record
 *   func_TblPos             the body's separator, then the extra records,
 *                           the parameters, `this` and the locals
 * When the body is done the table ends behind the global records of the
 * area and func_TblPos is 0: the body's own records are gone.
 *
 * The body can run off its end unless its last statement cannot complete
 * and no jump joins behind it; then `ret0` is appended (a void function
 * destroys its locals first) and a value-returning function is reported.
 * A label is a join point, so a void function that ends in a label always
 * gets its `ret0`.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/expr/pending.h"
#include "compiler/decl/statement_private.h"
#include "compiler/decl/decl_private.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "runtime/asm_module.h"

enum {
    LOC_TABLE_GROWTH = 11965,
    LOC_SAVED_RECORDS = 11946,
    LOC_FUNCTION_REFERENCES = 11967,
    LOC_LOCAL_ROWS = 11968,
    LOC_RETURN = 11970,
    LOC_LABEL = 11971,
    LOC_NAKED_BODY = 11972
};

/* ------------------------------------------------------------------------
 * Reference lists
 */
void note_function_reference(QVPP *edt, int record)
{
    if (edt->compile_unused)
        return;
    int target = record < 0 ? -record : record;
    if (target <= 0 || target + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return;
    int entry = record < 0 ? -QV_PARA_NAME(edt, target) : record;
    if (edt->html_flag && QV_Get_STRUCT_parent(edt, target) == 0 &&
        !IS_PARA_STATE(edt, target, QV_VSTATE_lamb_func))
        return;
    int **list = edt->compiling_funcParapos ? &edt->exindPtr : &edt->exind_staticPtr;
    int *count = edt->compiling_funcParapos ? &edt->exindCnt : &edt->exind_staticCnt;
    if (*count % FUNCTION_REFERENCE_STEP == 0) {
        void *grown = realloc(*list, (size_t)(*count + FUNCTION_REFERENCE_STEP) * sizeof(int));
        if (grown == NULL) {
            QV_compile_err(1111, edt, LOC_FUNCTION_REFERENCES, 0, 0, 0, QV_LINE_ERR);
            return;
        }
        *list = (int *)grown;
    }
    (*list)[(*count)++] = entry;
}

/* ------------------------------------------------------------------------
 * Debugger rows of locals
 */
void add_local_var_row(QVPP *edt, int isParam, int size, int nameId, int varPos)
{
    if (edt->compile_unused)
        return;
    if (edt->locvar_cnt % LOCAL_VAR_ROW_STEP == 0) {
        void *grown = realloc(edt->locvar_buf,
                              (size_t)(edt->locvar_cnt + LOCAL_VAR_ROW_STEP) * sizeof(int));
        if (grown == NULL) {
            QV_compile_err(1111, edt, LOC_LOCAL_ROWS, 0, 0, 0, QV_LINE_ERR);
            return;
        }
        edt->locvar_buf = (int *)grown;
    }
    int *row = edt->locvar_buf + edt->locvar_cnt;
    row[0] = isParam ? (int)((unsigned int)varPos | 0x80000000u) : varPos;
    row[1] = nameId;
    row[2] = size;
    row[3] = edt->qv_headCurrentNo;
    row[4] = edt->lineNo;
    edt->locvar_cnt += LOCAL_VAR_ROW_INTS;
}

/* The size of the object a record declares: a pointer's record holds the
 * size of what it points to. */
static int record_object_size(QVPP *edt, int rec)
{
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    QV_compile_parapos_to_pattr(edt, rec, &a);
    int align = 1;
    int size = type_size_align(edt, &a, 0, &align);
    return size < 0 ? 0 : size;
}

/* The records of [from, the table end) walked from the newest; the rows of
 * the locals (or with params the parameters) among them. A static of the
 * function gets a row too, its position being its offset in the static
 * area with LOCAL_ROW_STATIC set: its record leaves the table with the
 * layer, so the row is what keeps its name. */
static void add_record_rows(QVPP *edt, int from, int params)
{
    int end = edt->qv_stable_cnt;
    while (end - VAR_BLANK_HEAD >= from) {
        int lengthWord = *(int *)(edt->qv_sTable + end - 8);
        int name = *(int *)(edt->qv_sTable + end - 4);
        if (name == QV_KEYW_LAY_SEP) {
            end -= 4;
            continue;
        }
        if (lengthWord < VAR_BLANK_HEAD - 4 || lengthWord > end - 8 - from + 4)
            break;
        int rec = end - 4 - lengthWord;
        end = rec;
        if (name < 0 || QV_VAR_FIELD(edt, rec, VAR_TYPEpos, unsigned char) == QV_VAR_typedef)
            continue;
        // `this` has the row that make_this wrote.
        if (!params && name == edt->CC_KEYW_this)
            continue;
        unsigned int value = (unsigned int)GET_PARA_VALUE(edt, rec);
        int isArg = QV_is_value_arg(value);
        int isLocal = QV_is_value_local(value);
        const VAR_HEAD *h = QV_var_head(edt, rec);
        int isStatic = !params && QV_is_value_global(value) && (h->state & QV_VSTATE_static) &&
                       !(h->state & QV_VSTATE_function) && h->type != QV_VAR_func &&
                       value != (unsigned int)QV_VAR_NOT_DEFINED;
        int rows = edt->locvar_cnt;
        if ((params && isArg) || (!params && isLocal))
            add_local_var_row(edt, params, record_object_size(edt, rec), name, (int)(value & 0x07FFFFFFu));
        else if (isStatic)
            add_local_var_row(edt, 0, record_object_size(edt, rec), name,
                              (int)((value & 0x07FFFFFFu) | LOCAL_ROW_STATIC));
        // The place is the declaration's, not that of the layer's end.
        if (edt->locvar_cnt > rows) {
            int *row = edt->locvar_buf + edt->locvar_cnt - LOCAL_VAR_ROW_INTS;
            row[3] = QV_get_FILEpos(edt, rec);
            row[4] = QV_get_LINEpos(edt, rec);
        }
    }
}

void add_layer_var_rows(QVPP *edt, int tablePos)
{
    if (!edt->toasm_flag || tablePos < 0)
        return;
    add_record_rows(edt, tablePos + 4, 0);
}

void save_local_records(QVPP *edt, int funcRecord, int tablePos)
{
    if (edt->compile_unused || edt->is_compiling_qv_header)
        return;
    int row = find_class_function_row(edt, funcRecord);
    if (row < 0 || row >= edt->classfunc_No)
        return;
    int from = tablePos + 4;
    int length = edt->qv_stable_cnt - from;
    if (length <= 0)
        return;
    CLASSFUNCDAT *cfd = edt->classfunc_ptr + row;
    if (cfd->lambCap.locNo == 0) {
        int index = store_token_text(edt, NULL, length, edt->qv_sTable + from);
        if (index >= 0)
            edt->classfunc_ptr[row].lambCap.locNo = index + 1;
        else
            QV_compile_err(1111, edt, LOC_SAVED_RECORDS, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    int index = cfd->lambCap.locNo - 1;
    if (index >= edt->template_srccnt)
        return;
    SRCMEM *text = edt->template_srcPointer + index;
    unsigned char *grown = (unsigned char *)realloc(text->buf, (size_t)text->len + (size_t)length);
    if (grown == NULL) {
        QV_compile_err(1111, edt, LOC_SAVED_RECORDS, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    memcpy(grown + text->len, edt->qv_sTable + from, (size_t)length);
    text->buf = grown;
    text->len += length;
}

/* ------------------------------------------------------------------------
 * The local record area
 */
static int grow_symbol_table(QVPP *edt, long long need)
{
    if (need < edt->qv_stable_len)
        return 1;
    long long add = need - edt->qv_stable_len + 16;
    if (add < 0x10000)
        add = 0x10000;
    if (need > 0x7FFFFFF0LL || add > 0x7FFFFFF0LL ||
        !QV_growRealloc(&edt->qv_sTable, edt->qv_stable_cnt, &edt->qv_stable_len, (int)add, 1, 0x10000)) {
        QV_compile_err(1111, edt, LOC_TABLE_GROWTH, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    return 1;
}

static void open_local_area(QVPP *edt)
{
    unsigned int top = (unsigned int)edt->qv_stable_cnt + LOCAL_RECORD_AREA_SIZE;
    edt->func_TblPos = top;
    *(int *)(edt->qv_sTable + top - 8) = LOCAL_RECORD_AREA_FREE;
    *(int *)(edt->qv_sTable + top - 4) = 0;
    edt->qv_stable_cnt = (int)top;
}

static void close_local_area(QVPP *edt)
{
    unsigned int top = edt->func_TblPos;
    if (top == 0)
        return;
    int freeLength = *(int *)(edt->qv_sTable + top - 8);
    edt->qv_stable_cnt = (int)top - freeLength - 4;
    edt->func_TblPos = 0;
}

/* ------------------------------------------------------------------------
 * `this`
 */
typedef struct THIS_SETUP {
    int record;
    int codeStart, codeEnd;     /* its prologue code */
} THIS_SETUP;

static void make_this(QVPP *edt, QV_BUFFER *code, int funcRecord, int *frame, THIS_SETUP *ts)
{
    int cls = edt->func_class_Parapos;
    unsigned int fstate = GET_PARA_STATE(edt, funcRecord);
    memset(ts, 0, sizeof *ts);
    if ((fstate & QV_VSTATE_lamb_func) && !(fstate & QV_VSTATE_naked) &&
        get_lambda_closure_size(edt, funcRecord) > 0) {
        // A capturing lambda: its closure comes in the object register and
        // its captures are reached through this slot like members.
        emit_op_int(edt, code, QV_CODE_ecx2this, 0);
        *frame = 4;
        return;
    }
    if (cls <= 0 || cls >= edt->qv_stable_cnt || (fstate & (QV_VSTATE_static | QV_VSTATE_naked)))
        return;
    int rec = QV_compile_create_variable(edt, edt->CC_KEYW_this, edt->lineNo, 0, 0);
    if (rec <= 0)
        return;
    int onStack = takes_this_on_stack(edt, funcRecord);
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->type = QV_VAR_address;
    h->baseType = QV_var_head(edt, cls)->baseType;
    h->stars = 1;
    h->structPos = cls;
    h->state = QV_VSTATE_valued | QV_VSTATE_referenced;
    h->value = (int)(onStack ? QV_ISVAR_ARG : QV_ISVAR_LOCAL);
    h->size = 4;
    // A virtual call passes the function's own subobject (the caller takes
    // the table's adjustment of the slot), so `this` is the register.
    ts->record = rec;
    ts->codeStart = code->cnt;
    if (!onStack) {
        emit_op_int(edt, code, QV_CODE_ecx2this, 0);
        *frame = 4;
    }
    if (QV_GET_PARA_NAME(edt, funcRecord) == QV_KEYW_DESTRUCTOR)
        emit_destructor_this(edt, code, funcRecord, QV_var_head(edt, rec)->value);
    ts->codeEnd = code->cnt;
    if (edt->toasm_flag)
        add_local_var_row(edt, 0, 4, edt->CC_KEYW_this, 0);
}

/* Destructor rows of by-value class parameters (and of those passed by
 * reference to a copy the callee destroys). */
static void note_parameter_destructors(QVPP *edt, int first, int end)
{
    int rec = first;
    while (rec + VAR_BLANK_HEAD <= end) {
        int len = THIS_ITEM_LEN(edt, rec);
        if (len < VAR_BLANK_HEAD || rec + len > end)
            break;
        VAR_HEAD *h = QV_var_head(edt, rec);
        int isClass = h->baseType >= QV_VAR_struct && h->baseType <= QV_VAR_class;
        int isRef = h->stars == 1 && (h->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar));
        if (isClass && h->arrays == 0 && h->type != QV_VAR_func && (h->stars == 0 || isRef)) {
            if (h->type >= QV_VAR_struct && h->type <= QV_VAR_class && h->stars == 0)
                add_destructor_call(edt, h->structPos, &edt->localDestructormem, h->value, 0,
                                    DESTRUCT_AT_POSITION, 1);
            else if (h->state & QV_VSTATE_arg_destru) {
                add_destructor_call(edt, h->structPos, &edt->localDestructormem, h->value, 0,
                                    DESTRUCT_THROUGH_WORD, 1);
                h->state &= ~QV_VSTATE_arg_destru;
            }
        }
        rec += len;
    }
}

/* ------------------------------------------------------------------------
 * Closing the body
 */
static int label_index(const QV_LABELGOTO *lg, int name)
{
    for (int i = 0; i < lg->lcnt; i++)
        if (lg->labelptr[i].varpos == name)
            return i;
    return -1;
}

/* C2093 for labels at the end of a value-returning function; 1 when one
 * was reported. */
static int report_end_labels(QVPP *edt, int codeEnd)
{
    int reported = 0;
    QV_LABELGOTO *lg = &edt->labelgoto;
    for (int i = 0; i < lg->lcnt; i++) {
        if (lg->labelptr[i].cmemPos >= codeEnd) {
            QV_compile_err(2093, edt, lg->labelptr[i].varpos, LOC_LABEL, 0, 0, lg->labelptr[i].lineNo);
            reported = 1;
        }
    }
    return reported;
}

static void resolve_gotos(QVPP *edt, QV_BUFFER *code)
{
    QV_LABELGOTO *lg = &edt->labelgoto;
    for (int i = 0; i < lg->gcnt; i++) {
        gotoDATA *g = lg->gotoptr + i;
        int k = label_index(lg, g->varpos);
        if (k < 0) {
            QV_compile_err(2094, edt, g->varpos, LOC_LABEL, 0, 0, g->lineNo);
            continue;
        }
        if (g->cmemPos > 0 && g->cmemPos + 4 <= code->cnt)
            patch_jump(code, g->cmemPos, lg->labelptr[k].cmemPos);
    }
}

/* Appends the switch tables behind the code; their byte count. */
static int append_switch_tables(QVPP *edt, QV_BUFFER *code)
{
    if (edt->func_caseCnt <= 0)
        return 0;
    int codeEnd = code->cnt;
    for (int i = 0; i < edt->func_switchCnt; i++) {
        int at = edt->func_switchPtr[i];
        if (at > 0 && at + 4 <= codeEnd)
            QV_vm_set_int((unsigned char *)code->buf + at,
                          QV_vm_get_int((unsigned char *)code->buf + at) + codeEnd - at);
    }
    int bytes = edt->func_caseCnt * (int)sizeof(int);
    if (!emit_code_bytes(edt, code, edt->func_casePtr, bytes))
        return 0;
    return bytes;
}

/* A base named by a template-id in a member-initializer list (`B<T>(v)`
 * in an instance text): the instance's record, *after behind the argument
 * list; 0 when no class template's list follows the name, -1 when its
 * instance cannot be made. */
static int template_base_at(QVPP *edt, unsigned char *tokens, int nameId, int *after, int end)
{
    unsigned char k = 0;
    int lt = decl_peek_token(edt, tokens, *after, end, &k);
    if (k != '<' || decl_token_is(tokens, lt, end, '<', '<') || decl_token_is(tokens, lt, end, '<', '='))
        return 0;
    int vp = nameId;
    int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
    if (vp == QV_KEYW_hasName_noDef || !cls_record_ok(edt, rec) || cls_kind(edt, rec) != QV_VAR_template ||
        QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) != TEMP_IS_CLASS)
        return 0;
    int ip = decl_next_token(edt, tokens, *after, end, &k), value = 0;
    int start = ip;
    int inst = instantiate_template(edt, tokens, &ip, end, rec, &value, 0, 0);
    if (ip <= start) {
        ip = start;
        skip_template_argument_list(edt, tokens, &ip, end);
    }
    *after = ip;
    if ((unsigned int)value == (unsigned int)QV_KEYW_hasName_noDef || !cls_record_ok(edt, inst))
        return -1;
    return inst;
}

/* The member-initializer list of a constructor from its `:` at p: one
 * BASE_DAT row per `name(...)` or `name{...}` naming a member or a base
 * (compiled by construct_bases); the position of the body's `{`. */
static int read_member_initializers(QVPP *edt, unsigned char *tokens, int p, int end)
{
    int cls = cls_class_of(edt, edt->func_class_Parapos);
    unsigned char k = 0;
    p++;
    for (;;) {
        int q = decl_peek_token(edt, tokens, p, end, &k);
        if (q >= end || k == '{')
            return q;
        int line = edt->lineNo;
        int nameId = decl_token_name_id(edt, tokens, q, end);
        int after = q + decl_token_length(tokens, q, end);
        /* a qualified base name: `ns::Base(...)` */
        int qualified = 0;
        unsigned char sc = 0;
        if (nameId != QV_KEYW_noName && cls_is_scope(tokens, cls_peek(edt, tokens, after, end, &sc), end)) {
            int r = cls_next(edt, tokens, after, end, &sc);
            qualified = QV_compile_get_namespace_element(edt, tokens, &r, end, nameId, &sc, 1);
            if (r > after)
                after = r;
            if (qualified > 0 && cls_record_ok(edt, qualified))
                qualified = follow_nested_names(edt, tokens, &after, end, qualified);
            if (qualified <= 0 || !cls_record_ok(edt, qualified))
                qualified = -1;
        }
        if (nameId != QV_KEYW_noName && !qualified)
            qualified = template_base_at(edt, tokens, nameId, &after, end);
        int open = decl_peek_token(edt, tokens, after, end, &k);
        if (nameId == QV_KEYW_noName || (k != '(' && k != '{')) {
            decl_peek_token(edt, tokens, nameId == QV_KEYW_noName ? q : open, end, &k);
            QV_compile_err(2612, edt, k, 0, 0, 0, QV_LINE_ERR);
            /* on to the body: the first `{` outside parentheses */
            for (p = q; p < end;) {
                q = decl_peek_token(edt, tokens, p, end, &k);
                if (q >= end || k == '{')
                    return q;
                p = k == '(' ? decl_skip_balanced_group(edt, tokens, q, end)
                             : q + decl_token_length(tokens, q, end);
            }
            return end;
        }
        int holder = cls;
        int target = qualified ? (qualified > 0 ? qualified : 0)
                               : cls ? find_class_member(edt, &holder, nameId, 0, 1) : 0;
        if (target <= 0 && !qualified) {
            int vp = nameId;
            target = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
            if (vp == QV_KEYW_hasName_noDef)
                target = 0;
        }
        /* An array takes its braced list as an aggregate (construct_bases). */
        int arrayList = k == '{' && target > 0 && QV_var_head(edt, target)->type == QV_VAR_array;
        if (target <= 0)
            QV_compile_err(2614, edt, cls, nameId, 0, 0, QV_LINE_ERR);
        else
            record_base_initializer(edt, open, target, line);
        p = decl_skip_balanced_group(edt, tokens, open, end);
        /* A class with an initializer_list constructor takes the list
         * as that constructor's argument (construct_bases). */
        int listArgument = k == '{' && target > 0 && member_object_class(edt, target) &&
                           initializer_list_member(edt, member_object_class(edt, target), QV_KEYW_CONSTRUCTOR);
        if (k == '{' && !arrayList && !listArgument && p - 1 > open && tokens[p - 1] == '}') {
            /* `m{args}` gives the same arguments as `m(args)`. */
            tokens[open] = '(';
            tokens[p - 1] = ')';
        }
        q = decl_peek_token(edt, tokens, p, end, &k);
        if (k != ',')
            return q;
        p = q + 1;
    }
}

/* Moves *pos to the body's `{`, over trailing words of the declarator and a
 * constructor's member-initializer list. 0 when there is no body. */
static int find_body_start(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    unsigned char k = 0;
    int p = sget_nextchar_fast(edt, tokens, *pos, end, &k);
    if (p < end && k == ':' && !(p + 1 < end && tokens[p + 1] == ':')) {
        if (edt->class_init_flag == 1) {
            edt->baseCnt = 0;
            p = read_member_initializers(edt, tokens, p, end);
            p = sget_nextchar_fast(edt, tokens, p, end, &k);
        } else {
            QV_compile_err(2612, edt, ':', 0, 0, 0, QV_LINE_ERR);
        }
    }
    if (p < end && k != '{') {
        *pos = p;
        QV_compile_skip_source_code(edt, tokens, pos, end, 0, &k);
        p = *pos;
    }
    *pos = p;
    return p < end && k == '{';
}

/* A naked body the assembler did not take would compile to nothing, and a
 * call would run into the code behind it: an error at the function's line,
 * naming it, until the assembler is there. */
static void report_naked_without_assembler(QVPP *edt, int funcRecord)
{
    char name[128];
    if (QV_compile_get_name_parapos(edt, funcRecord, name, (int)sizeof name) <= 0)
        name[0] = 0;
    char text[192];
    snprintf(text, sizeof text, "naked function %s without the inline assembler", name);
    int line = QV_get_LINEpos(edt, funcRecord);
    QV_compile_err(QV_MSG_NOT_SUPPORTED, edt, (intptr_t)text, LOC_NAKED_BODY, 0, 0,
                   line > 0 ? line : QV_LINE_ERR);
}

void compile_function_definition(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                 int paramPos, int paramLen, int argSize, int funcRecord,
                                 RECORD_BLOCK *extra)
{
    if (edt == NULL || tokens == NULL || pos == NULL || funcRecord <= 0 ||
        funcRecord + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return;
    if (edt->compiling_funcParapos && !edt->lamb_flag) {
        QV_compile_err(2206, edt, funcRecord, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    int savedLocAlign = edt->loc_align;
    edt->loc_align = 0;
    int lambdaPass = edt->lamb_flag == 1;
    int extraLen = extra && extra->ptr && extra->len > 0 ? extra->len : 0;
    if (paramLen < 0 || paramPos < 0 || (long long)paramPos + paramLen > edt->qv_stable_len)
        paramLen = 0;
    long long need = (long long)edt->qv_stable_cnt + paramLen + LOCAL_RECORD_AREA_SIZE + 0x10 + extraLen;
    if (!grow_symbol_table(edt, need + 0x10000)) {
        edt->loc_align = savedLocAlign;
        return;
    }
    if (!lambdaPass) {
        open_local_area(edt);
        edt->labelgoto.lcnt = 0;
        edt->labelgoto.gcnt = 0;
        edt->func_switchCnt = 0;
        edt->func_caseCnt = 0;
        edt->incdec_code_tail = -1;
    }
    unsigned int fstate = GET_PARA_STATE(edt, funcRecord);
    if (!(fstate & QV_VSTATE_lamb_func))
        edt->lambCnt = edt->lamb_gCnt;
    edt->compiling_funcParapos = funcRecord;
    edt->noreturn_funcFlag = 0;
    int defLine = edt->lineNo;
    int cls = edt->func_class_Parapos;
    edt->is_arg_morefunc = (fstate & QV_VSTATE_func_from_temp) ||
                           (cls > 0 && cls < edt->qv_stable_cnt && IS_PARA_STATE(edt, cls, 0x20));

    /* The body's layer: separator, extra records, parameters. Parameters
     * read just past the table end (a lambda pass opens no local area) are
     * where the separator and the extra records go: they are moved aside
     * first. */
    unsigned char *paramCopy = NULL;
    if (paramLen > 0 && paramPos < edt->qv_stable_cnt + 4 + extraLen + paramLen &&
        paramPos + paramLen > edt->qv_stable_cnt) {
        paramCopy = (unsigned char *)malloc((size_t)paramLen);
        if (!paramCopy) {
            QV_compile_err(1111, edt, LOC_TABLE_GROWTH, 0, 0, 0, QV_LINE_ERR);
            if (!lambdaPass)
                close_local_area(edt);
            edt->compiling_funcParapos = 0;
            edt->loc_align = savedLocAlign;
            return;
        }
        memcpy(paramCopy, edt->qv_sTable + paramPos, (size_t)paramLen);
    }
    int sep = open_scope_layer(edt);
    if (sep < 0) {
        free(paramCopy);
        if (!lambdaPass)
            close_local_area(edt);
        edt->compiling_funcParapos = 0;
        edt->loc_align = savedLocAlign;
        return;
    }
    edt->local_stable_cnt = edt->qv_stable_cnt;
    int extraPos = edt->qv_stable_cnt;
    if (extraLen) {
        memcpy(edt->qv_sTable + edt->qv_stable_cnt, extra->ptr, (size_t)extraLen);
        edt->qv_stable_cnt += extraLen;
    }
    int paramsStart = edt->qv_stable_cnt;
    if (paramLen > 0) {
        memmove(edt->qv_sTable + edt->qv_stable_cnt, paramCopy ? paramCopy : edt->qv_sTable + paramPos,
                (size_t)paramLen);
        edt->qv_stable_cnt += paramLen;
    }
    free(paramCopy);
    int paramsEnd = edt->qv_stable_cnt;

    QV_BUFFER *code = &edt->qv_CodeFunc;
    int codeStart = code->cnt;
    int frame = 0;
    if (emit_op_int(edt, code, QV_CODE_substk, 0) < 0) {
        close_scope_layer(edt, sep);
        if (!lambdaPass)
            close_local_area(edt);
        edt->compiling_funcParapos = 0;
        edt->loc_align = savedLocAlign;
        return;
    }
    THIS_SETUP ts;
    make_this(edt, code, funcRecord, &frame, &ts);
    if (edt->toasm_flag)
        add_record_rows(edt, paramsStart, 1);

    int savedAlign = edt->alignVal;
    if (!edt->lamb_flag) {
        edt->alignVal = 0;
        edt->label_flag++;
        edt->mmx_code_flag = 0;
        edt->no_optimize = 0;
        edt->reg_head = 0;
        note_parameter_destructors(edt, paramsStart, paramsEnd);
    }
    int savedNs = -1;
    int nsArea[NS_VECTOR_WORDS];
    enter_declaring_namespace(edt, funcRecord, &savedNs, nsArea);

    STATEMENT_CONTEXT context;
    memset(&context, 0, sizeof context);
    /* a lambda pass notes them too: its gotos are checked as in the body */
    context.jumps = open_scope_jumps();
    if (fstate & QV_VSTATE_naked) {
        if (find_body_start(edt, tokens, pos, end)) {
            compile_asm_block(edt, tokens, pos, end, code, 1);
            if (!qvasm_object)
                report_naked_without_assembler(edt, funcRecord);
        }
        context.exit_end = code->cnt;
        context.join_end = 0;
    } else {
        DEFER_MARK mark;
        take_defer_mark(edt, code, &mark);
        if (find_body_start(edt, tokens, pos, end)) {
            (*pos)++;
            if (edt->class_init_flag == 1)
                construct_bases(edt, tokens, end, &frame, edt->baseCnt, code, funcRecord);
            else if (edt->class_init_flag == 2 && edt->func_class_Parapos > 0 &&
                     QV_VAR_FIELD(edt, edt->func_class_Parapos, VAR_HASVIRTUALpos, unsigned char))
            {
                /* a base's destructor runs on an object of that base again
                 * (with virtual bases only a complete one: the tables fit
                 * no other layout) */
                int skip = emit_skip_unless_complete(edt, code, edt->func_class_Parapos);
                init_table_pointers_in_frame(edt, edt->func_class_Parapos, code, (int)QV_ISVAR_CLASS,
                                             0, &frame);
                if (skip >= 0) {
                    /* a part of a larger object: the tables made for it */
                    int over = emit_op_int(edt, code, QV_CODE_jmp, 0);
                    patch_jump(code, skip, code->cnt);
                    emit_construction_tables(edt, edt->func_class_Parapos, code);
                    patch_jump(code, over, code->cnt);
                }
            }
            compile_statements(edt, tokens, pos, end, code, &frame, NULL, funcRecord, 0, &context,
                               STMT_MODE_FUNCTION);
            if (edt->class_init_flag == 1)
                edt->baseCnt = 0;
        } else {
            report_missing_before(edt, tokens, *pos, end, '{', LOC_RETURN);
        }
        flush_deferred_code_keep_compare(edt, code, &mark);
    }
    leave_declaring_namespace(edt, savedNs, nsArea);

    if (!edt->lamb_flag) {
        frame = (frame + 3) & ~3;
        if (edt->mmx_code_flag == 1)
            QV_compile_err(4799, edt, funcRecord, 0, 0, 0, QV_LINE_ERR);
        QV_VAR_ATTR ret;
        QV_compile_parapos_to_pattr(edt, funcRecord, &ret);
        int isVoid = ret.varType == QV_VAR_void && ret.varStars == 0;
        int endLabel = !isVoid && context.asm_end != code->cnt && report_end_labels(edt, code->cnt);
        int runsOff = !(context.exit_end == code->cnt && context.join_end < code->cnt);
        if (runsOff) {
            if (isVoid) {
                /* the body's locals end before the members and bases */
                if (edt->localDestructormem.cnt > 0)
                    emit_destructor_list(edt, &frame, code, &edt->localDestructormem, 0);
                if (edt->class_init_flag == 2) {
                    edt->class_init_flag = 0;
                    destroy_members_and_bases(edt, &frame, code, funcRecord);
                    emit_destructor_return(edt, code, funcRecord);
                }
            } else if (!endLabel && context.asm_end != code->cnt && !edt->noreturn_funcFlag &&
                       !(fstate & 0x8100000u)) {
                QV_compile_err(context.join_end < code->cnt ? 4716 : 4715, edt, funcRecord,
                               LOC_RETURN, 0, 0, defLine);
            }
            if (ts.record && code->cnt == ts.codeEnd && ts.codeEnd > ts.codeStart) {
                code->cnt = ts.codeStart;
                frame = 0;
            }
            emit_op(edt, code, QV_CODE_ret0);
        }
        edt->localDestructormem.cnt = 0;
        finish_scope_jumps(edt, &context, &frame, code);
        resolve_gotos(edt, code);

        QV_VAR_FIELD(edt, funcRecord, VAR_VALUEpos, int) =
            (int)((unsigned int)codeStart | QV_FUNC_VALUE_BASE);
        SET_PARA_STATE(edt, funcRecord, QV_VSTATE_valued);
        if (edt->warn_level >= 2)
            mark_requested_symbol(edt, funcRecord);
        QV_vm_set_int((unsigned char *)code->buf + codeStart + 1, frame);
        int codeEnd = code->cnt;
        int switchBytes = append_switch_tables(edt, code);
        edt->alignVal = savedAlign;
        int *references = edt->exindPtr;
        int referenceCount = edt->exindCnt;
        edt->exindPtr = NULL;
        edt->exindCnt = 0;
        // The rows of the function's own layer; inner blocks wrote theirs.
        if (edt->toasm_flag)
            add_record_rows(edt, paramsEnd, 0);
        add_function_row(edt, codeStart, codeEnd - codeStart, switchBytes, funcRecord, frame,
                         argSize, (int)QV_make_posword(edt->qv_headCurrentNo, defLine), references,
                         referenceCount, edt->loc_align);
        if (edt->toasm_flag)
            save_local_records(edt, funcRecord, paramsEnd);
        edt->reg_head = 0;
        edt->no_optimize = 0;
        if (edt->warn_level >= 1)
            report_unreferenced(edt);
        if (edt->label_flag)
            edt->label_flag--;
        edt->compiling_funcParapos = 0;
        edt->has_lamb_run = 0;
        edt->is_arg_morefunc = 0;
    } else {
        edt->alignVal = savedAlign;
    }

    close_scope_jumps(context.jumps);
    close_scope_layer(edt, sep);
    if (!lambdaPass) {
        close_local_area(edt);
    } else if (extra && extraLen) {
        memcpy(extra->ptr, edt->qv_sTable + extraPos, (size_t)extraLen);
    }
    edt->loc_align = savedLocAlign;
}
