/* keyword_casts.cpp - static_cast, const_cast, reinterpret_cast and
 * dynamic_cast, typeid, and the type-trait intrinsics __is_class,
 * __is_enum, __is_empty, __is_base_of and __is_convertible_to.
 *
 * The keyword casts read `<` type-id `>` and convert the parenthesised
 * expression as a cast in parentheses does. A dynamic_cast to the operand's
 * own class or to one of its bases is that conversion too; any other
 * dynamic_cast of a class pointer or reference hands the operand to the
 * run-time check (emit_dynamic_cast_check), which looks at the object's
 * virtual table.
 *
 * typeid fills a local object of the global class type_info: the type's
 * record (class, enum, function or array type; for the other kinds 0, or
 * minus the marks of long (1) and signed char (2)) at offset 4, its base
 * kind as a byte at 8, its pointer levels (a reference level not counted)
 * as a byte at 9, and the const byte of its pointee levels at 10 (the
 * type's own const is not part of it: `char *const` is `char *`); the
 * operand is that object.
 *
 * A trait reads its types as type operands (no code is kept) and answers
 * an int constant.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/casts.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/operand.h"
#include "compiler/expr/operand_internal.h"
#include "compiler/expr/pending.h"
#include "compiler/class/class.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/lookup.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

#define LOC_TRAIT_SYNTAX        1980
#define LOC_TYPEID              59
#define TYPE_INFO_SIZE          11      /* the fields typeid writes end here */

static int class_kind(int kind) { return kind >= QV_VAR_struct && kind <= QV_VAR_class; }

/* The class a pointer, reference or object of class type names, or 0. */
static int named_class(const QV_VAR_ATTR *a)
{
    return class_kind(a->varBaseType) && a->varStructpos > 0 ? a->varStructpos : 0;
}

/* ------------------------------------------------------------------------
 * Keyword casts
 */
/* 1 when the dynamic_cast of value to target needs the run-time check. */
static int needs_runtime_check(QVPP *edt, const QV_VAR_ATTR *value, const QV_VAR_ATTR *target)
{
    int to = named_class(target), from = named_class(value);
    if (!to && from && target->varBaseType == QV_VAR_void && target->varStars == 1 && cv_pointer(value))
        return 1;   /* the complete object's address */
    if (!to || !from || to == from)
        return 0;
    if (!cv_pointer(target) && !cv_ref(target))
        return 0;
    return !has_base_path(edt, from, to, NULL);
}

int compile_named_cast(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr, int keywordId)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    memset(attr, 0, sizeof *attr);
    if (c != '<') {
        report_syntax_token(edt, tokens, p, end, LOC_TRAIT_SYNTAX);
        *pos = p;
        return QV_EXPIS_noval;
    }
    int afterAngle = p + 1;
    int line = edt->lineNo;
    QV_VAR_ATTR type;
    int found = 0;
    int mark = code->cnt;
    p = afterAngle;
    parse_type_id(edt, code, tokens, &p, end, &found, &type);
    code->cnt = mark;
    p = next_token(edt, tokens, p, end, &c);
    if (!found || c != '>') {
        /* Not a type-id: the tokens are read as one constant operand. */
        edt->lineNo = line;
        p = afterAngle;
        QV_VAR_ATTR a;
        memset(&a, 0, sizeof a);
        QV_compile_get_const_var(edt, tokens, &p, end, &a, 1);
        *pos = p;
        return QV_EXPIS_noval;
    }
    p++;
    p = next_token(edt, tokens, p, end, &c);
    if (c != '(') {
        *pos = p;
        return QV_EXPIS_noval;
    }
    p++;
    int kind;
    if (keywordId == QV_KEYWORD_dynamic_cast) {
        /* The operand's type, read without code. */
        int dp = p;
        int dline = edt->lineNo;
        QV_VAR_ATTR probe;
        memset(&probe, 0, sizeof probe);
        int errs = edt->lineErr;
        int nowr = edt->nowr_warn;
        edt->nowr_warn = 1;
        QV_compile_get_const_var(edt, tokens, &dp, end, &probe, 1);
        edt->nowr_warn = nowr;
        edt->lineErr = errs;
        edt->lineNo = dline;
        if (needs_runtime_check(edt, &probe, &type)) {
            unsigned char next = 0;
            kind = compile_comma_expression(edt, code, tokens, &p, end, frame, attr, &next, 0);
            if (kind == QV_EXPIS_addr && !cv_ref(&type)) {
                load_lvalue(edt, attr, code);
                kind = QV_EXPIS_val;
            }
            emit_dynamic_cast_check(edt, code, frame, attr, &type);
            QV_VAR_ATTR result = type;
            if (result.varStars > 0)
                result.varType = QV_VAR_address;
            *attr = result;
            kind = QV_EXPIS_val;
            if (cv_ref(&type)) {
                /* The reference: the object's address. */
                attr->varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
                attr->varStars = (unsigned char)(attr->varStars > 0 ? attr->varStars - 1 : 0);
                attr->varType = attr->varStars > 0 ? QV_VAR_address : attr->varBaseType;
                kind = QV_EXPIS_addr;
            }
            attr->exState |= QV_exSTA_has_force;
            attr->exp_type = (unsigned char)kind;
            goto close;
        }
    }
    {
        unsigned char next = 0;
        kind = compile_cast_conversion(edt, code, tokens, &p, end, frame, attr, &type, &next);
        if (!kind)
            kind = QV_EXPIS_val;
    }
close:
    p = next_token(edt, tokens, p, end, &c);
    if (c != ')')
        report_missing(edt, tokens, p, end, ')', 0);
    else
        p++;
    *pos = p;
    return kind;
}

/* ------------------------------------------------------------------------
 * Type traits
 */
int read_type_operand(QVPP *edt, unsigned char *tokens, int *pos, int end, int *frame,
                      QV_VAR_ATTR *t)
{
    QV_BUFFER scratch;
    memset(&scratch, 0, sizeof scratch);
    unsigned char saved = edt->has_no_effect;
    edt->has_no_effect = 1;
    memset(t, 0, sizeof *t);
    compile_operand(edt, &scratch, tokens, pos, end, frame, t);
    edt->has_no_effect = saved;
    free(scratch.buf);
    return t->varType == QV_VAR_typedef;
}

/* A trait's type at *pos into t as a value type: 1 when it names one. */
static int read_trait_type(QVPP *edt, unsigned char *tokens, int *pos, int end, int *frame,
                           QV_VAR_ATTR *t)
{
    if (!read_type_operand(edt, tokens, pos, end, frame, t))
        return 0;
    t->varType = t->varStars > 0 ? QV_VAR_address : t->varBaseType;
    int cls = named_class(t);
    if (cls && t->varStars == 0 && !(t->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        t->varStructpos = complete_class_type(edt, cls);
    return 1;
}

static int is_class_value(const QV_VAR_ATTR *a)
{
    return a->varStars == 0 && class_kind(a->varBaseType);
}

static int is_enum_value(QVPP *edt, const QV_VAR_ATTR *a)
{
    (void)edt;
    return a->varStars == 0 && a->varBaseType <= QV_VAR_uint64 && !cv_is_floating(a->varBaseType) &&
           a->varStructpos > 0 && a->varType < QV_VAR_template;
}

/* The value of a reference type is what it refers to. */
static QV_VAR_ATTR referred(const QV_VAR_ATTR *a)
{
    QV_VAR_ATTR r = *a;
    if (cv_ref(&r) && !(r.varState & QV_VSTATE_function)) {
        r.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
        if (r.varStars > 0)
            r.varStars--;
        r.varType = r.varStars > 0 ? QV_VAR_address : r.varBaseType;
    }
    return r;
}

static int is_convertible(QVPP *edt, QV_VAR_ATTR *fromType, QV_VAR_ATTR *toType)
{
    QV_VAR_ATTR F = referred(fromType), T = referred(toType);
    int toRef = cv_ref(toType);
    if (is_class_value(&T) || is_enum_value(edt, &T)) {
        if (F.varStars == 0 && F.varBaseType == T.varBaseType && F.varStructpos == T.varStructpos)
            return 1;
        if (is_class_value(&F) && is_class_value(&T) &&
            has_base_path(edt, F.varStructpos, T.varStructpos, NULL))
            return 1;
        if (is_class_value(&T) && !toRef)
            return find_converting_constructor(edt, T.varStructpos, &F) != 0;
        return 0;
    }
    if (is_class_value(&F) || is_enum_value(edt, &F)) {
        if (is_enum_value(edt, &F) && T.varStars == 0 && T.varBaseType <= QV_VAR_float)
            return 1;
        if (is_class_value(&F)) {
            unsigned char savedExplicit = edt->explicit_flag;
            edt->explicit_flag = 1;
            int f = find_conversion_function(edt, &F, &T, NULL);
            edt->explicit_flag = savedExplicit;
            return f != 0;
        }
        return 0;
    }
    if (T.varStars == 0)
        return F.varStars == 0 && F.varBaseType <= QV_VAR_float && T.varBaseType <= QV_VAR_float;
    if (F.varStars == 0)
        return 0;
    if (T.varStars == 1 && T.varBaseType == QV_VAR_void)
        return 1;
    if (F.varStars != T.varStars || F.varBaseType != T.varBaseType)
        return 0;
    if (!class_kind(T.varBaseType))
        return T.varStructpos == F.varStructpos || T.varStars > 1 ? T.varStructpos == F.varStructpos : 1;
    if (T.varStructpos == F.varStructpos)
        return 1;
    return T.varStars == 1 && has_base_path(edt, F.varStructpos, T.varStructpos, NULL);
}

int compile_type_trait(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr, int subCode)
{
    (void)code;
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    memset(attr, 0, sizeof *attr);
    attr->varType = attr->varBaseType = QV_VAR_int;
    attr->varBaseSize = 4;
    if (c != '(') {
        report_syntax_token(edt, tokens, p, end, LOC_TRAIT_SYNTAX);
        *pos = p;
        return 0;
    }
    p++;
    QV_VAR_ATTR a, b;
    int start = next_token(edt, tokens, p, end, &c);
    if (!read_trait_type(edt, tokens, &p, end, frame, &a)) {
        report_syntax_token(edt, tokens, start, end, LOC_TRAIT_SYNTAX);
        *pos = p;
        return 0;
    }
    int two = subCode == QV_MAC_is_base_of || subCode == QV_MAC_is_convertible_to;
    if (two) {
        p = next_token(edt, tokens, p, end, &c);
        if (c != ',') {
            report_syntax_token(edt, tokens, p, end, LOC_TRAIT_SYNTAX);
            *pos = p;
            return 0;
        }
        p++;
        start = next_token(edt, tokens, p, end, &c);
        if (!read_trait_type(edt, tokens, &p, end, frame, &b)) {
            report_syntax_token(edt, tokens, start, end, LOC_TRAIT_SYNTAX);
            *pos = p;
            return 0;
        }
    }
    int v = 0;
    switch (subCode) {
    case QV_MAC_is_class:
        /* A union is not a class. */
        v = is_class_value(&a) && !cv_ref(&a) && a.varBaseType != QV_VAR_union;
        break;
    case QV_MAC_is_enum:
        v = is_enum_value(edt, &a) && !cv_ref(&a);
        break;
    case QV_MAC_is_empty:
        v = is_class_value(&a) && !cv_ref(&a) && a.varStructpos > 0 &&
            (QV_var_head(edt, a.varStructpos)->state & QV_VSTATE_class_zeroSize) != 0;
        break;
    case QV_MAC_is_base_of:
        v = is_class_value(&a) && is_class_value(&b) && !cv_ref(&a) && !cv_ref(&b) &&
            (a.varStructpos == b.varStructpos || has_base_path(edt, b.varStructpos, a.varStructpos, NULL));
        break;
    case QV_MAC_is_convertible_to:
        v = is_convertible(edt, &a, &b);
        break;
    default:
        break;
    }
    p = next_token(edt, tokens, p, end, &c);
    if (c != ')') {
        report_syntax_token(edt, tokens, p, end, LOC_TRAIT_SYNTAX);
        *pos = p;
        attr->vInt = v;
        return 1;
    }
    *pos = p + 1;
    attr->vInt = v;
    return 1;
}

/* ------------------------------------------------------------------------
 * typeid
 */
/* The class type_info at file scope, or 0. */
static int type_info_class(QVPP *edt)
{
    if (edt->CC_KEYW_type_info <= 0)
        edt->CC_KEYW_type_info = QV_hashFindA(edt->qv_hashptr, "type_info", 9);
    if (edt->CC_KEYW_type_info <= 0)
        return 0;
    int v = edt->CC_KEYW_type_info;
    int rec = QV_compile_get_variablename(edt, &v, QV_SEARCH_GLOBAL | QV_SEARCH_TYPES);
    if (v >= QV_KEYW_hasName_noDef || rec <= 0 || rec >= edt->qv_stable_cnt)
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, rec);
    if (h->type != QV_VAR_typedef || !class_kind(h->baseType))
        return 0;
    return rec;
}

int compile_typeid(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                   int *frame, QV_VAR_ATTR *attr)
{
    unsigned char c;
    int p = next_token(edt, tokens, *pos, end, &c);
    memset(attr, 0, sizeof *attr);
    if (c != '(') {
        report_syntax_token(edt, tokens, p, end, LOC_TYPEID);
        *pos = p;
        return QV_EXPIS_noval;
    }
    int ip = p + 1;
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    unsigned char savedDecl = edt->decltype_val;
    edt->decltype_val = 1;
    QV_compile_get_const_var(edt, tokens, &ip, end, &a, 1);
    peek_token(tokens, ip, end, &c);
    int read = 0;
    if (c != ')' && a.varType != QV_VAR_typedef) {
        /* An expression with operators: read again as the whole group. */
        int close = skip_balanced_group(tokens, p, end);
        memset(&a, 0, sizeof a);
        ip = p;
        QV_compile_get_const_var(edt, tokens, &ip, end, &a, 2);
        read = ip >= close;
    }
    edt->decltype_val = savedDecl;
    if (read) {
        p = ip;
    } else {
        p = next_token(edt, tokens, ip, end, &c);
        if (c != ')')
            report_missing(edt, tokens, p, end, ')', LOC_TYPEID);
        else
            p++;
    }
    *pos = p;
    int cls = type_info_class(edt);
    if (!cls) {
        /* typeid needs the class type_info (<typeinfo>). */
        int name = edt->CC_KEYW_type_info > 0 ? edt->CC_KEYW_type_info
                   : QV_hashAddA(&edt->qv_hashptr, "type_info", 9);
        QV_compile_err(2065, edt, QV_KEYW_hasName_noDef, name, LOC_TYPEID, 0, QV_LINE_ERR);
        attr->varType = attr->varBaseType = QV_VAR_int;
        attr->varBaseSize = 4;
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        return QV_EXPIS_val;
    }
    int size = get_class_size(edt, cls);
    if (size < TYPE_INFO_SIZE)
        size = TYPE_INFO_SIZE;
    int stars = a.varStars;
    if (cv_ref(&a) && !(a.varState & QV_VSTATE_function) && stars > 0)
        stars--;
    int record = 0;
    if (a.varBaseType == QV_VAR_func || a.varBaseType == QV_VAR_array || (a.varState & QV_VSTATE_function))
        record = a.varArypos > 0 ? a.varArypos : a.varParapos;
    else if (a.varStructpos > 0)
        record = a.varStructpos;
    if (record == 0) {
        /* long and signed char are types of their own: their marks stand
         * in the record field (negative, no record is). */
        int marks = (a.varState & QV_VSTATE_long) ? 1 : 0;
        if (a.varBaseType == QV_VAR_char && (a.varState & QV_VSTATE_signed))
            marks |= 2;
        record = -marks;
    }
    /* The const of the pointee levels; the type's own const goes. */
    int constByte = 0;
    if (stars > 0 && !(a.varState & QV_VSTATE_function)) {
        constByte = a.varConst;
        if (count_const_pointer_levels(constByte) == stars) {
            int levels[5];
            int used = decode_const_byte(levels, constByte);
            constByte = used > 1 ? encode_const_byte(levels, used - 1) : 0;
        }
    }
    int object = alloc_local_temp(edt, frame, size);
    emit_op_int(edt, code, QV_CODE_ipush, record);
    emit_store_int_to_var(edt, code, object + 4);
    emit_op_int(edt, code, QV_CODE_ipush, a.varBaseType);
    emit_var_address(edt, code, object + 8);
    emit_op(edt, code, QV_CODE_cstore);
    emit_op(edt, code, QV_CODE_pop);
    emit_op_int(edt, code, QV_CODE_ipush, stars);
    emit_var_address(edt, code, object + 9);
    emit_op(edt, code, QV_CODE_cstore);
    emit_op(edt, code, QV_CODE_pop);
    emit_op_int(edt, code, QV_CODE_ipush, constByte);
    emit_var_address(edt, code, object + 10);
    emit_op(edt, code, QV_CODE_cstore);
    emit_op(edt, code, QV_CODE_pop);
    emit_var_address(edt, code, object);
    QV_compile_parapos_to_pattr(edt, cls, attr);
    attr->varType = attr->varBaseType;
    attr->varConst = 1;
    attr->varParapos = 0;
    attr->exp_type = QV_EXPIS_addr;
    return QV_EXPIS_addr;
}
