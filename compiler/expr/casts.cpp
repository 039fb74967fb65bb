/* casts.cpp - the parenthesised cast (T)x, the conversion every cast
 * form shares, type-ids, and the matcher of abstract pointer declarators.
 *
 * After `(` the operand compiler asks compile_parenthesized_cast whether the
 * parentheses hold a type. A name that is not a type (a variable, a
 * function, an undeclared name) answers no at once; otherwise the type-id
 * is read by the statement compiler in its type-id mode, silently, and the
 * cast stands only when the type-id ends directly at `)`. On "no" the code,
 * the position and the line are exactly as they were, so the operand
 * compiler reads the parentheses as an expression.
 *
 * A type-id leaves no trace: the deferred-code buffers, the reference lists
 * and the string-literal pool are put back after it (after_plusMem grows at
 * its front, so its new bytes are taken off the front).
 */
#include <string.h>
#include "compiler/expr/casts.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/operand.h"
#include "compiler/expr/pending.h"
#include "compiler/driver/preprocessor.h"
#include "compiler/decl/statements.h"
#include "compiler/class/class.h"
#include "compiler/decl/lifetime.h"

#define LOC_REFERENCE_CAST      1

/* Keyword id of the identifier token at p, or its hash position. */
static int token_id(QVPP *edt, const unsigned char *tokens, int p)
{
    int hp = precode_i32(tokens + p + 1);
    if (hp <= 0 || edt->qv_hashptr == NULL)
        return hp;
    int key = QV_hashGetKey(edt->qv_hashptr, hp);
    return key >= QV_KEYW_BASE && key < QV_KEYW_BASE + 1000 ? key : hp;
}

static int next_char(QVPP *edt, unsigned char *tokens, int *p, int end)
{
    unsigned char c = 0;
    *p = sget_nextchar_fast(edt, tokens, *p, end, &c);
    return *p < end ? c : 0;
}

/* ------------------------------------------------------------------------
 * Type-ids
 */
int parse_type_id(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                  int *found, QV_VAR_ATTR *type)
{
    int pre = edt->pre_plusMem.cnt, after = edt->after_plusMem.cnt;
    int alloca_ = edt->alloca_Mem.cnt, ask = edt->askMem.cnt;
    int exind = edt->exindCnt, exindStatic = edt->exind_staticCnt;
    int strPos = edt->qv_StringVar_pos, strNum = edt->qv_string_num;
    unsigned char savedForce = edt->forceflag;
    int savedNowr = edt->nowr_warn;
    edt->forceflag = 1;
    edt->nowr_warn = 2;
    STATEMENT_CONTEXT context;
    memset(&context, 0, sizeof context);
    memset(type, 0, sizeof *type);
    int flag = 0;
    compile_statements(edt, tokens, pos, end, code, &flag, type, 0, 0, &context, STMT_MODE_TYPE_ID);
    edt->forceflag = savedForce;
    edt->nowr_warn = savedNowr;
    if (edt->pre_plusMem.cnt > pre)
        edt->pre_plusMem.cnt = pre;
    int gained = edt->after_plusMem.cnt - after;
    if (gained > 0) {
        memmove(edt->after_plusMem.buf, edt->after_plusMem.buf + gained, (size_t)after);
        edt->after_plusMem.cnt = after;
    }
    if (edt->alloca_Mem.cnt > alloca_)
        edt->alloca_Mem.cnt = alloca_;
    if (edt->askMem.cnt > ask)
        edt->askMem.cnt = ask;
    if (edt->exindCnt > exind)
        edt->exindCnt = exind;
    if (edt->exind_staticCnt > exindStatic)
        edt->exind_staticCnt = exindStatic;
    if (edt->qv_StringVar_pos > strPos)
        edt->qv_StringVar_pos = strPos;
    if (edt->qv_string_num > strNum)
        edt->qv_string_num = strNum;
    int ok = flag == 1 ? 1 : 0;
    if (found)
        *found = ok;
    return ok;
}

/* ------------------------------------------------------------------------
 * Pointer declarator groups: (*), (__stdcall *const), (C::*), (&), (&&)
 */
int match_pointer_declarator_group(QVPP *edt, unsigned char *tokens, int pos, int end,
                                   unsigned char *next)
{
    int line = edt->lineNo;
    int result = 0;
    int p = pos;
    if (tokens == NULL || next_char(edt, tokens, &p, end) != '(') {
        edt->lineNo = line;
        return 0;
    }
    p++;
    int c = next_char(edt, tokens, &p, end);
    while (c == QV_HEAD_BYTE_VARIABLE && p + 5 <= end) {
        int id = token_id(edt, tokens, p);
        if (id != QV_KEYWORD_cdecl && id != QV_KEYWORD_fastcall && id != QV_KEYWORD_stdcall)
            break;
        p += 5;
        c = next_char(edt, tokens, &p, end);
    }
    int stars = 0, refs = 0;
    /* `C::*` (also `N::C::*`): a pointer to member */
    for (int q = p, guard = 0; guard < 32 && (c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos) &&
                               q + 5 <= end; guard++) {
        q += 5;
        if (next_char(edt, tokens, &q, end) != ':' || q + 1 >= end || tokens[q + 1] != ':')
            break;
        q += 2;
        int d = next_char(edt, tokens, &q, end);
        if (d == '*') {
            p = q;
            c = d;
            break;
        }
        c = d;
        if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos)
            break;
    }
    if (c != '*')
        c = next_char(edt, tokens, &p, end);
    while (c == '*') {
        stars++;
        p++;
        c = next_char(edt, tokens, &p, end);
        while (c == QV_HEAD_BYTE_VARIABLE && p + 5 <= end) {
            int id = token_id(edt, tokens, p);
            if (id != QV_KEYWORD_const && id != QV_KEYWORD_volatile)
                break;
            p += 5;
            c = next_char(edt, tokens, &p, end);
        }
    }
    if (c == '&') {
        refs = 1;
        p++;
        if (p < end && tokens[p] == '&')
            p++;
        c = next_char(edt, tokens, &p, end);
    }
    if ((stars || refs) && c == ')') {
        result = p + 1;
        if (next) {
            int q = result;
            *next = (unsigned char)next_char(edt, tokens, &q, end);
        }
    }
    edt->lineNo = line;
    return result;
}

/* ------------------------------------------------------------------------
 * The conversion of a cast
 */

/* A type-id names a function or array type through a typedef record
 * (varType typedef): either the type's own record (a function type, or an
 * array type with its dimensions) or a typedef name's record, which leads
 * to it and holds pointer levels of its own. The value the cast gives has
 * the type itself: a pointer is an address, not a function. */
static void cast_value_type(QVPP *edt, QV_VAR_ATTR *t)
{
    if (t->varType != QV_VAR_typedef || (t->varBaseType != QV_VAR_func && t->varBaseType != QV_VAR_array))
        return;
    int rec = t->varArypos;
    if (cv_record_ok(edt, rec)) {
        const VAR_HEAD *h = QV_var_head(edt, rec);
        int inner = h->funcRet;
        if (h->type == QV_VAR_typedef && !(h->state & QV_VSTATE_function) && cv_record_ok(edt, inner) &&
            QV_var_head(edt, inner)->type == QV_VAR_typedef &&
            ((h->baseType == QV_VAR_func && (QV_var_head(edt, inner)->state & QV_VSTATE_function)) ||
             (h->baseType == QV_VAR_array && QV_ARRAY_dim(edt, rec) == 0 && QV_ARRAY_dim(edt, inner) > 0))) {
            int stars = t->varStars + h->stars;
            t->varStars = (unsigned char)(stars > 255 ? 255 : stars);
            t->varArypos = inner;
        }
    }
    if (t->varStars > 0) {
        t->varType = QV_VAR_address;
        t->varState &= ~QV_VSTATE_function;
    }
}

/* The flags a cast raised put back, the position behind it; its kind. */
static int end_cast(QVPP *edt, unsigned char noEffect, unsigned char forceOp, int *pos, int p, int kind)
{
    edt->force_class_Parapos = 0;
    edt->has_no_effect = noEffect;
    edt->force_opFlag = forceOp;
    *pos = p;
    return kind;
}

int compile_cast_conversion(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                            int *frame, QV_VAR_ATTR *attr, QV_VAR_ATTR *target,
                            unsigned char *next)
{
    QV_VAR_ATTR valueType = *target;
    cast_value_type(edt, &valueType);
    target = &valueType;
    unsigned char savedNoEffect = edt->has_no_effect, savedForceOp = edt->force_opFlag;
    edt->has_no_effect = 0;
    edt->force_opFlag = 1;
    int zeroMark = edt->zeroCnt, oneMark = edt->oneCnt;
    int start = code->cnt;
    int p = *pos;
    memset(attr, 0, sizeof *attr);
    int kind;
    if (next)
        kind = compile_comma_expression(edt, code, tokens, &p, end, frame, attr, next, 1);
    else
        kind = compile_operand(edt, code, tokens, &p, end, frame, attr);
    int result = 0;
    /* A cast is an explicit conversion: explicit conversion functions take
     * part, and one of a scalar target is chosen by that type. */
    unsigned char savedExplicit = edt->explicit_flag;
    edt->explicit_flag = 0;
    int classTarget = cv_class_value(target) && !cv_pointer(target);
    int converted = cv_class_value(attr) &&
        (!cv_class_based(target) || cv_pointer(target) ||
         !(attr->varStructpos == target->varStructpos ||
           has_base_path(edt, attr->varStructpos, target->varStructpos, NULL))) &&
        resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force), start,
                                    code->cnt, attr, &kind, classTarget ? NULL : target, 0,
                                    classTarget ? target->varStructpos : 0, NULL, 0);
    edt->explicit_flag = savedExplicit;
    if (converted && !classTarget && !cv_ref(target) && !cv_class_value(attr)) {
        /* The function's result converted on to the cast's type. */
        if (kind == QV_EXPIS_addr) {
            load_lvalue(edt, attr, code);
            kind = QV_EXPIS_val;
        }
        attr->exp_type = (unsigned char)kind;
        kind = emit_conversion(edt, attr, target, code, frame, kind, 1, QV_CONV_TYPE_CAST);
    }
    if (!converted && kind == QV_EXPIS_addr && cv_class_value(target) && !cv_ref(target) &&
        cv_class_value(attr) && attr->varStars == 0 && attr->varStructpos != target->varStructpos &&
        (attr->varState & QV_VSTATE_has_despos) && attr->destroyVpos != 0 && attr->varParapos == 0 &&
        find_copy_constructor(edt, target->varStructpos) > 0) {
        /* A temporary of a derived class copied into its base: it still
         * ends with the full expression. */
        add_destructor_call(edt, attr->varStructpos, &edt->localDestructormem, attr->destroyVpos, 0,
                            DESTRUCT_AT_POSITION, 0);
        attr->varState &= ~QV_VSTATE_has_despos;
    }
    if (converted) {
        result = kind == QV_EXPIS_const ? QV_EXPIS_const : QV_EXPIS_val;
    } else if (kind == QV_EXPIS_addr && cv_class_value(target) && !cv_ref(target) && cv_class_value(attr) &&
               attr->varStars == 0 && attr->varStructpos == target->varStructpos &&
               (attr->varState & QV_VSTATE_has_despos)) {
        /* A temporary cast to its own class is the temporary itself, still
         * destroyed at the end of the full expression. */
        result = kind;
    } else if (kind != QV_EXPIS_noval && cv_class_value(target) && !cv_ref(target) &&
               !cv_function(attr) &&
               (!(cv_class_based(attr) && attr->varStars == 0 &&
                  (attr->varStructpos == target->varStructpos ||
                   has_base_path(edt, attr->varStructpos, target->varStructpos, NULL))) ||
                (find_copy_constructor(edt, target->varStructpos) > 0 &&
                 !(attr->varState & QV_VSTATE_has_despos))) &&
               construct_class_temporary(edt, frame, code, start, target->varStructpos, attr, &kind,
                                         1)) {
        /* A cast to a class from another type, or from a named object of
         * the class (or of a derived class) whose class has a copy
         * constructor: a temporary built by the constructor that takes
         * the value (explicit ones too). */
        result = kind;
    } else if (kind != QV_EXPIS_noval || code->cnt > start) {
        if (cv_ref(target) && kind != QV_EXPIS_addr)
            QV_compile_err(2102, edt, attr->varParapos, LOC_REFERENCE_CAST, 0, 0, QV_LINE_ERR);
        if (attr->varType == QV_VAR_typedef)
            QV_compile_err(2144, edt, 0, 0, 0, 0, QV_LINE_ERR);
        if (kind == QV_EXPIS_addr && cv_ref(target) &&
            !(cv_funcptr(target) && get_lambda_object_closure_size(edt, attr) > 0)) {
            /* The address itself is the reference. */
            attr->varStars++;
            attr->varType = target->varType;
            kind = QV_EXPIS_val;
        } else if (kind == QV_EXPIS_addr && cv_funcptr(target) && target->varStars <= 1) {
            int q = p;
            int line = edt->lineNo;
            if (next_char(edt, tokens, &q, end) == '=' && !(q + 1 < end && tokens[q + 1] == '='))
                kind = QV_EXPIS_val;
            edt->lineNo = line;
        }
        if (edt->zeroCnt != zeroMark || edt->oneCnt != oneMark) {
            materialize_condition(edt, code, zeroMark, oneMark, frame, attr);
            kind = QV_EXPIS_val;
        }
        if (kind == QV_EXPIS_addr && cv_ref(target) && is_lambda_object_of(edt, target, attr)) {
            /* A lambda object cast to a reference to its type: the object
             * itself, still an l-value (its closure follows its word). */
            attr->exp_type = QV_EXPIS_addr;
            return end_cast(edt, savedNoEffect, savedForceOp, pos, p, QV_EXPIS_addr);
        }
        int lambdaBytes = kind == QV_EXPIS_addr && !cv_ref(target)
                              ? lambda_object_copy_size(edt, target, attr) : 0;
        if (lambdaBytes) {
            /* A lambda object cast to its own type: a copy in a temporary. */
            int temp = alloc_local_temp(edt, frame, lambdaBytes);
            emit_structload(edt, code, lambdaBytes);
            emit_var_address(edt, code, temp);
            emit_structstore_pop(edt, code, lambdaBytes);
            emit_var_address(edt, code, temp);
            attr->varParapos = 0;
            attr->exp_type = QV_EXPIS_addr;
            return end_cast(edt, savedNoEffect, savedForceOp, pos, p, QV_EXPIS_addr);
        }
        if (kind == QV_EXPIS_addr && cv_class_value(attr) && cv_class_value(target) && !cv_ref(target) &&
            attr->varStars == 0 && target->varStars == 0 &&
            (attr->varStructpos == target->varStructpos ||
             has_base_path(edt, attr->varStructpos, target->varStructpos, NULL))) {
            /* An object cast to its class or a base by value: the address
             * of that part (a virtual base where the object's table puts
             * it), as a class value is kept; whoever takes the value
             * copies it. A temporary still ends with the full expression. */
            if ((attr->varState & QV_VSTATE_has_despos) && attr->destroyVpos != 0 && attr->varParapos == 0) {
                add_destructor_call(edt, attr->varStructpos, &edt->localDestructormem, attr->destroyVpos, 0,
                                    DESTRUCT_AT_POSITION, 0);
            }
            if (attr->varStructpos != target->varStructpos) {
                QV_VAR_ATTR from = *attr, to = *target;
                from.varStars = to.varStars = 1;
                from.varType = to.varType = QV_VAR_address;
                from.varState = to.varState = 0;
                emit_base_pointer_adjust(edt, code, &from, &to, frame);
            }
            unsigned int keep = attr->exState;
            *attr = *target;
            attr->exState = keep | QV_exSTA_has_force;
            attr->varParapos = 0;
            attr->varState &= ~QV_VSTATE_has_despos;
            attr->destroyVpos = 0;
            attr->exp_type = QV_EXPIS_addr;
            return end_cast(edt, savedNoEffect, savedForceOp, pos, p, QV_EXPIS_addr);
        }
        if (kind == QV_EXPIS_addr) {
            load_lvalue(edt, attr, code);
            kind = QV_EXPIS_val;
        }
        attr->exp_type = (unsigned char)kind;
        if (cv_class_based(attr) && cv_class_based(target) && cv_pointer(attr) && cv_pointer(target) &&
            attr->varStructpos != target->varStructpos)
            emit_base_pointer_adjust(edt, code, attr, target, frame);
        kind = emit_conversion(edt, attr, target, code, frame, kind, 1, QV_CONV_TYPE_CAST);
        attr->exState |= QV_exSTA_has_force;
        attr->bakState = target->varState;
        result = kind == QV_EXPIS_const ? QV_EXPIS_const : QV_EXPIS_val;
        attr->exp_type = (unsigned char)result;
    }
    return end_cast(edt, savedNoEffect, savedForceOp, pos, p, result);
}

/* ------------------------------------------------------------------------
 * (T)x
 */

/* The keywords a type-id can begin with. */
static int starts_type(int id)
{
    switch (id) {
    case QV_KEYWORD_char: case QV_KEYWORD_short: case QV_KEYWORD_int: case QV_KEYWORD_long:
    case QV_KEYWORD_signed: case QV_KEYWORD_unsigned: case QV_KEYWORD_float: case QV_KEYWORD_double:
    case QV_KEYWORD_void: case QV_KEYWORD_bool: case QV_KEYWORD_wchar_t: case QV_KEYWORD_int64:
    case QV_KEYWORD_const: case QV_KEYWORD_volatile: case QV_KEYWORD_struct: case QV_KEYWORD_union:
    case QV_KEYWORD_class: case QV_KEYWORD_enum: case QV_KEYWORD_typename: case QV_KEYWORD_decltype:
    case QV_KEYWORD_cdecl: case QV_KEYWORD_stdcall: case QV_KEYWORD_fastcall: case QV_KEYWORD_declspec:
        return 1;
    default:
        return 0;
    }
}

/* Whether the name at p can begin a type: 0 when it names a variable, a
 * function or nothing. A template named there is instantiated first, so
 * that the type-id can name the instance. */
static int may_name_type(QVPP *edt, unsigned char *tokens, int p, int end)
{
    int line = edt->lineNo;
    int q = p;
    int c = next_char(edt, tokens, &q, end);
    int search = QV_SEARCH_ALL;
    if (c == ':' && q + 1 < end && tokens[q + 1] == ':') {
        q += 2;
        c = next_char(edt, tokens, &q, end);
        search = QV_SEARCH_GLOBAL;
    }
    int record = 0;
    if (c == QV_HEAD_BYTE_VARIABLE && q + 5 <= end) {
        int id = token_id(edt, tokens, q);
        q += 5;
        if (id >= QV_KEYW_BASE) {
            edt->lineNo = line;
            return starts_type(id);
        }
        if (edt->func_class_Parapos > 0 && search == QV_SEARCH_ALL) {
            int cls = edt->func_class_Parapos;
            record = find_class_member(edt, &cls, id, 1, 1);
        }
        if (record <= 0) {
            int varpos = id;
            record = QV_compile_get_variablename(edt, &varpos, search);
            if (varpos == QV_KEYW_hasName_noDef)
                record = 0;
        }
    } else if (c == QV_HEAD_BYTE_parapos && q + 5 <= end) {
        record = precode_i32(tokens + q + 1);
        q += 5;
    } else {
        edt->lineNo = line;
        return c == ':';
    }
    int answer = 0;
    if (cv_record_ok(edt, record) && QV_var_head(edt, record)->type == QV_VAR_template &&
        QV_VAR_FIELD(edt, record, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC) {
        /* A function template names no type: `(f<1>() + 1)` is no cast. */
        edt->lineNo = line;
        return 0;
    }
    if (cv_record_ok(edt, record)) {
        int kind = QV_var_head(edt, record)->type;
        answer = kind == QV_VAR_enum || kind == QV_VAR_typedef || kind == QV_VAR_template ||
                 kind == QV_VAR_typename || kind == QV_VAR_using || kind == QV_VAR_namespace ||
                 kind == QV_VAR_defspace ||
                 kind == QV_VAR_none;
        if (kind == QV_VAR_template) {
            int r = q;
            int after = next_char(edt, tokens, &r, end);
            if (after == '<' || after == '(') {
                int nameId = QV_PARA_NAME(edt, record);
                instantiate_template(edt, tokens, &r, end, record, &nameId, 0, 0);
            }
        }
    }
    edt->lineNo = line;
    return answer;
}

int compile_parenthesized_cast(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos,
                               int end, int *frame, QV_VAR_ATTR *attr)
{
    int mark = code->cnt;
    int line = edt->lineNo;
    int start = *pos;
    if (!may_name_type(edt, tokens, start, end))
        return 0;
    QV_VAR_ATTR type;
    int found = 0;
    int p = start;
    parse_type_id(edt, code, tokens, &p, end, &found, &type);
    if (found && next_char(edt, tokens, &p, end) == ')') {
        code->cnt = mark;
        p++;
        int errors = edt->lineErr;
        int kind = compile_cast_conversion(edt, code, tokens, &p, end, frame, attr, &type, NULL);
        if (!kind && edt->lineErr == errors) {
            /* A type in parentheses with no operand after it. */
            QV_compile_err(2059, edt, (intptr_t)")", 0, 0, 0, QV_LINE_ERR);
        }
        *pos = p;
        return kind ? kind : QV_EXPIS_val;
    }
    code->cnt = mark;
    edt->force_class_Parapos = 0;
    edt->lineNo = line;
    return 0;
}
