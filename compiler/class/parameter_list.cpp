/* parameter_list.cpp - parameter lists of function declarators and two
 * small services on function types.
 *
 * The parameters are parsed behind the table's end: a gap of QV_PARAM_GAP
 * bytes is made room for, a separator word opens a scope layer, and the
 * statement compiler declares one parameter per call in its parameter mode,
 * each record at the table's end, each size added to the running argument
 * size. When the list is done the layer and qv_stable_cnt are put back: the
 * parameter records stay just past the table's end, where the caller copies
 * them into the function record before anything else is appended.
 *
 * The argument size starts with the hidden arguments: 4 bytes for the
 * return slot of a function returning a class object by value (or a lambda
 * object with captures), and 4 for a `this` passed on
 * the stack (a non-static member other than a constructor or destructor
 * that is __stdcall, __fastcall or variadic). The top bit of the size marks
 * a trailing `...`.
 *
 * The parameters' declarators descend recursively into nested function
 * declarators; a list whose brackets nest deeper than PARAM_NESTING_MAX is
 * reported (C1026) and passed over as an empty list before any descent.
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/expr/pending.h"

enum { LOC_PARAM_GAP = 12341, LOC_PARAM_LIST = 12342 };

/* 1 when a row before `rows` was the same body of a list read before (a
 * definition's list is read again for its body). */
static int body_reported(QVPP *edt, int rows, const CLASSFUNCDAT *row)
{
    for (int i = 0; i < rows; i++) {
        const CLASSFUNCDAT *r = &edt->classfunc_ptr[i];
        if (r->class_init_flag == CFD_KIND_DONE && r->yParapos == 0 && r->srcFlag == 0 && row->srcFlag == 0 &&
            r->ypos == row->ypos && r->fileNo == row->fileNo)
            return 1;
    }
    return 0;
}

/* 1 when the list whose `(` is at open ends with `...` at its own level. */
static int list_is_variadic(QVPP *edt, unsigned char *t, int open, int end)
{
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int depth = 0, dots = 0, result = 0;
    unsigned char c;
    int p = open;
    while ((p = cls_next(edt, t, p, end, &c)) < end) {
        if (c == '(' || c == '[' || c == '{') {
            depth++;
            dots = 0;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth <= 0)
                break;
            dots = 0;
        } else if (c == '.' && depth == 1) {
            if (++dots == 3)
                result = 1;
        } else {
            dots = 0;
        }
        p += cls_token_size(t, p, end);
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return result;
}

static int hidden_argument_bytes(QVPP *edt, int func, int variadic)
{
    if (!cls_record_ok(edt, func))
        return 0;
    int bytes = 0;
    unsigned int state = GET_PARA_STATE(edt, func);
    if (cls_is_class_kind(cls_kind(edt, func)) && cls_stars(edt, func) == 0 &&
        !(state & QV_VSTATE_elementptr))
        bytes += 4;
    else if ((state & QV_VSTATE_lamb_func) || (cls_kind(edt, func) == QV_VAR_address &&
                                               cls_base_kind(edt, func) == QV_VAR_func)) {
        QV_VAR_ATTR result;
        QV_compile_parapos_to_pattr(edt, func, &result);
        if (lambda_result_size(edt, &result) > 0)
            bytes += 4;
    }
    int name = QV_PARA_NAME(edt, func);
    int cls = QV_VAR_FIELD(edt, func, VAR_STRUCTParentpos, int);
    if (cls > 0 && !(state & QV_VSTATE_static) && name != QV_KEYW_CONSTRUCTOR &&
        name != QV_KEYW_DESTRUCTOR &&
        ((state & (QV_VSTATE_stdcall | QV_VSTATE_fastcall)) || variadic))
        bytes += 4;
    return bytes;
}

int compile_parameter_list(QVPP *edt, unsigned char *tokens, int *pos, int end, int funcRecord,
                           int *firstParam, int *paramLen, int *argSize,
                           STATEMENT_CONTEXT *context)
{
    int dummyFirst, dummyLen, dummySize;
    if (!firstParam) firstParam = &dummyFirst;
    if (!paramLen) paramLen = &dummyLen;
    if (!argSize) argSize = &dummySize;
    *firstParam = *paramLen = *argSize = 0;
    STATEMENT_CONTEXT local;
    if (!context) {
        memset(&local, 0, sizeof local);
        context = &local;
    }
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    unsigned char c;
    int open = cls_next(edt, tokens, *pos, end, &c);
    if (c != '(') {
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        return 0;
    }
    int tooDeep = group_nests_deeper(tokens, open, end, PARAM_NESTING_MAX);
    if (tooDeep)
        QV_compile_err(1026, edt, 0, 0, 0, 0, QV_LINE_ERR);
    if (tooDeep || cls_too_deep(edt, funcRecord)) {
        /* Reported: the list is passed over as an empty one, so that the
         * caller does not read it again as something else. */
        *pos = cls_skip_group(edt, tokens, open, end);
        return 1;
    }
    if (!cls_reserve_table(edt, QV_PARAM_GAP + 16, LOC_PARAM_GAP))
        return 0;
    int savedCnt = edt->qv_stable_cnt;
    int savedLayer = edt->qv_layer;
    int savedRows = edt->classfunc_No;
    precode_put_i32(edt->qv_sTable + savedCnt, QV_KEYW_LAY_SEP);
    edt->qv_stable_cnt = savedCnt + 4;
    edt->qv_layer++;

    int variadic = list_is_variadic(edt, tokens, open, end);
    int acc = hidden_argument_bytes(edt, funcRecord, variadic);
    context->not_parameters = 0;
    edt->argproc_flag++;
    int savedArg = edt->compiling_argParapos;
    edt->compiling_argParapos = funcRecord;
    int savedNs = -1;
    int nsArea[NS_VECTOR_WORDS];
    if (cls_record_ok(edt, funcRecord))
        enter_declaring_namespace(edt, funcRecord, &savedNs, nsArea);
    int savedFuncClass = edt->func_class_Parapos;
    if (edt->func_class_Parapos == 0 && cls_record_ok(edt, funcRecord) &&
        IS_PARA_STATE(edt, funcRecord, QV_VSTATE_func_from_temp))
        edt->func_class_Parapos = QV_VAR_FIELD(edt, funcRecord, VAR_STRUCTParentpos, int);

    CLS_SCRATCH scratch;
    cls_scratch_init(&scratch);
    int failed = 0;
    int q = open + 1;
    int first = cls_peek(edt, tokens, q, end, &c);
    if (c == QV_HEAD_BYTE_VARIABLE && cls_token_id(edt, tokens, first, end) == QV_KEYWORD_void) {
        unsigned char c2;
        int after = cls_peek(edt, tokens, first + 5, end, &c2);
        if (c2 == ')')
            q = cls_next(edt, tokens, after, end, &c2);
    }
    for (int guard = 0;; guard++) {
        int before = q;
        q = cls_next(edt, tokens, q, end, &c);
        if (q >= end) {
            cls_report_missing(edt, tokens, q, end, ')', LOC_PARAM_LIST);
            failed = 1;
            break;
        }
        if (c == ')') {
            q++;
            break;
        }
        if (c == QV_HEAD_BYTE_VARIABLE && edt->CC_KEYW_npack > 0 && q + 5 <= end &&
            precode_i32(tokens + q + 1) == edt->CC_KEYW_npack) {
            /* An empty pack expanded in an instance text (`0npk void`)
             * declares no parameter. */
            int r = cls_next(edt, tokens, q + 5, end, &c);
            if (c == QV_HEAD_BYTE_VARIABLE && cls_token_id(edt, tokens, r, end) == QV_KEYWORD_void)
                r = cls_next(edt, tokens, r + 5, end, &c);
            if (c == ',' || c == ')') {
                q = r + 1;
                if (c == ')')
                    break;
                continue;
            }
        }
        compile_statements(edt, tokens, &q, end, &scratch.code, &acc, NULL, 0, 0, context,
                           STMT_MODE_PARAMS);
        scratch.code.cnt = 0;
        if (context->not_parameters) {
            failed = 1;
            break;
        }
        q = cls_next(edt, tokens, q, end, &c);
        if (c == ',' && ((unsigned int)acc & 0x80000000u)) {
            /* Nothing may follow `...`: the rest of the list is passed. */
            report_token_error(2059, edt, tokens, &q, end, LOC_PARAM_LIST, QV_LINE_ERR);
            while ((q = cls_next(edt, tokens, q, end, &c)) < end && c != ')') {
                if (c == '(' || c == '[' || c == '{')
                    q = cls_skip_group(edt, tokens, q, end);
                else
                    q += cls_token_size(tokens, q, end);
            }
            if (q < end)
                q++;
            break;
        }
        if (c == ',') {
            q++;
            continue;
        }
        if (c == ')') {
            q++;
            break;
        }
        if (c == '{' && q > before) {
            /* `T x(U{1}, 2)`: a braced temporary is no parameter, the list
             * holds a constructor's arguments. */
            context->not_parameters = 1;
            failed = 1;
            break;
        }
        if (q >= end || q <= before || guard > 4096) {
            cls_report_missing(edt, tokens, q, end, ')', LOC_PARAM_LIST);
            q = q >= end ? end : cls_skip_group(edt, tokens, open, end);
            break;
        }
        /* Something the parameter reader left: report it and go on after the
         * next separator. */
        report_token_error(2059, edt, tokens, &q, end, LOC_PARAM_LIST, QV_LINE_ERR);
        while ((q = cls_next(edt, tokens, q, end, &c)) < end && c != ',' && c != ')') {
            if (c == '(' || c == '[' || c == '{')
                q = cls_skip_group(edt, tokens, q, end);
            else
                q += cls_token_size(tokens, q, end);
        }
        if (c == ',')
            q++;
    }

    edt->func_class_Parapos = savedFuncClass;
    leave_declaring_namespace(edt, savedNs, nsArea);
    edt->compiling_argParapos = savedArg;
    edt->argproc_flag--;
    /* A member function body of a class defined in the list (no place for
     * a class definition in C++): the record goes with the list's records,
     * so its row is never compiled. Reported while the record is there. */
    for (int i = savedRows; i < edt->classfunc_No; i++) {
        CLASSFUNCDAT *row = &edt->classfunc_ptr[i];
        if (row->yParapos >= savedCnt && row->class_init_flag != CFD_KIND_DONE) {
            if (row->yParapos < edt->qv_stable_cnt && !body_reported(edt, savedRows, row))
                QV_compile_err(2239, edt, row->yParapos, 0, 0, 0, row->lineNo);
            row->class_init_flag = CFD_KIND_DONE;
            row->yParapos = 0;
        }
    }
    int records = savedCnt + 4;
    int length = edt->qv_stable_cnt - records;
    edt->qv_layer = savedLayer;
    edt->qv_stable_cnt = savedCnt;
    if (failed) {
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        return 0;
    }
    unsigned int more = ((unsigned int)acc & 0x80000000u) || variadic ? 0x80000000u : 0;
    unsigned int bytes = (((unsigned int)acc & 0x7FFFFFFFu) + 3u) & ~3u;
    *argSize = (int)(bytes | more);
    *firstParam = length > 0 ? records : 0;
    *paramLen = length > 0 ? length : 0;
    *pos = q;
    return 1;
}

void make_function_pointer_attr(QVPP *edt, QV_VAR_ATTR *func, QV_VAR_ATTR *result)
{
    QV_VAR_ATTR f = *func;
    memset(result, 0, sizeof *result);
    result->varType = QV_VAR_func;
    result->varBaseType = QV_VAR_func;
    result->varFuncpos = make_derived_type(edt, &f, 0, 0);
    result->varState = QV_VSTATE_function;
    if (f.varfStars == 2) {
        result->varState |= QV_VSTATE_elementptr;
        result->varParentpos = f.varParentpos;
        if (result->varParentpos == 0 && cls_record_ok(edt, f.varParapos))
            result->varParentpos = QV_VAR_FIELD(edt, f.varParapos, VAR_STRUCTParentpos, int);
    }
}

int compare_function_cv(QVPP *edt, int funcRecord, int trailing)
{
    unsigned int state = GET_PARA_STATE(edt, funcRecord);
    int isConst = (state & QV_VSTATE_func_const) != 0;
    int isVolatile = (state & QV_VSTATE_func_volatile) != 0;
    return isConst != ((trailing & TRAIL_CONST) != 0) || isVolatile != ((trailing & TRAIL_VOLATILE) != 0);
}
