/* template_argument_checks.cpp - template arguments checked against a
 * template's parameter records, and the small readers the argument parser
 * shares with the parameter parser (cv words, pointer suffixes, parameter
 * lookup by name).
 *
 * check_template_arguments serves class templates and specialization
 * patterns: it names every argument after its parameter (atrv.varpos) and
 * reports what does not fit. match_template_parameter checks one explicit
 * argument of a function template; its diagnostics are given only when the
 * caller asks, since overload trials call it silently.
 *
 * Parameter records are 56 bytes each: kind 22 a type parameter, 23 a value
 * typed by an earlier parameter (its index in the low byte of VAR_LastPos),
 * 24 a parameter kept as text (a SRCMEM row in VAR_STRUCTpos), any other
 * kind the base kind of a value parameter's type.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/convert.h"

// Most of these values go into the number slot of QV_compile_err just before QV_LINE_ERR and tell
// apart places that raise the same error: 2975, for instance, is raised with
// LOC_REFERENCE_WITHOUT_INDEX, LOC_TYPE_FOR_VALUE and LOC_EXPLICIT_MISFIT.
enum {
    LOC_REFERENCE_WITHOUT_INDEX = 33,
    LOC_TYPE_PARAMETER_GIVEN = 1,
    LOC_NOT_A_TYPE = 5155,
    LOC_TOO_FEW = 111,
    LOC_TOO_MANY = 661,
    LOC_EXPLICIT_NOT_TYPE = 333,
    LOC_EXPLICIT_MISFIT = 22,
    LOC_TYPE_FOR_VALUE = 23,
    LOC_DECLARATION_TEXT = 33411
};

// Scans the records in order and returns the table position of the first one with this name id. 0
// means not found, which is why a position of 0 or less is refused as a start. The index output is
// written only on a hit, so a caller must not read it after a 0.
int find_template_parameter(QVPP *edt, int nameId, int params, int count, int *index)
{
    if (!edt || params <= 0 || count <= 0)
        return 0;
    int p = params;
    // The length test stops the scan before a record head that would run past the used part of the
    // table, even if count claims more records.
    for (int i = 0; i < count && p + VAR_BLANK_HEAD <= edt->qv_stable_len; i++) {
        if (QV_GET_PARA_NAME(edt, p) == nameId) {
            if (index)
                *index = i;
            return p;
        }
        p += TEMP_PARAM_RECORD_SIZE;
    }
    return 0;
}

// Sets the flag for const or volatile on the argument; any other keyword leaves it unchanged. The
// old flag has to be read before it is set, or every qualifier would look repeated.
void apply_cv_qualifier(QVPP *edt, int keywordId, ARGDATA *arg)
{
    if (!edt || !arg)
        return;
    int repeated = 0;
    if (keywordId == QV_KEYWORD_const) {
        repeated = arg->atrv.varConst & 1;
        arg->atrv.varConst |= 1;
    } else if (keywordId == QV_KEYWORD_volatile) {
        repeated = (arg->atrv.varState & QV_VSTATE_volatile) != 0;
        arg->atrv.varState |= QV_VSTATE_volatile;
    } else {
        return;
    }
    // A repeated qualifier is reported only while templateCnt is 0; the flag itself is set in
    // either case.
    if (repeated && edt->templateCnt == 0)
        QV_compile_err(4114, edt, keywordId, 0, 0, 0, QV_LINE_ERR);
}

// Consumes pointer and reference marks, then at most one calling convention word, and returns the
// position of the first token not taken. With a null attr the text is only skipped. For `**&`
// varStars rises by 3 and the reference flag is set, since a reference counts as a pointer level
// too.
int parse_type_suffix(QVPP *edt, unsigned char *text, int pos, int end, QV_VAR_ATTR *attr,
                      unsigned char *nextByte)
{
    unsigned char c = 0;
    int p = pos;
    // The guard bounds the loop to 4096 marks, whatever the text holds.
    for (int guard = 0; guard < 4096; guard++) {
        p = cls_next(edt, text, p, end, &c);
        if (p >= end)
            break;
        if (c == '*') {
            // The count stops at 255, but further stars are still consumed.
            if (attr && attr->varStars < 255)
                attr->varStars++;
            p++;
            continue;
        }
        if (c == '&') {
            // `&&` is two bytes but adds one level like `&`; only the state flag differs. The
            // bound test keeps the look at the second byte inside the text.
            int two = p + 1 < end && text[p + 1] == '&';
            if (attr) {
                if (attr->varStars < 255)
                    attr->varStars++;
                attr->varState |= two ? QV_VSTATE_2refvar : QV_VSTATE_refvar;
            }
            p += two ? 2 : 1;
            continue;
        }
        break;
    }
    if (c == QV_HEAD_BYTE_VARIABLE) {
        int id = cls_token_id(edt, text, p, end);
        // cdecl is consumed without leaving a flag, while stdcall and fastcall are recorded in
        // varState. A star after the word is not taken here; it is handed back through nextByte.
        if (id == QV_KEYWORD_cdecl || id == QV_KEYWORD_stdcall || id == QV_KEYWORD_fastcall) {
            if (attr && id == QV_KEYWORD_stdcall)
                attr->varState |= QV_VSTATE_stdcall;
            if (attr && id == QV_KEYWORD_fastcall)
                attr->varState |= QV_VSTATE_fastcall;
            // A name token is 5 bytes long, so p + 5 is the first byte after it.
            p = cls_next(edt, text, p + 5, end, &c);
        }
    }
    // 0 stands for the end of the text, so a caller can test nextByte without comparing positions.
    if (nextByte)
        *nextByte = p < end ? c : 0;
    return p;
}

// Returns 0 when the argument converts to the parameter's type and nonzero otherwise; a bad record
// counts as a misfit. With mode 0 nowr_warn is raised to at least 2 for the length of the check,
// with any other mode it stays as the caller set it.
int check_conversion_to_type(QVPP *edt, int paramRecord, ARGDATA *arg, int mode)
{
    if (!edt || !arg || !cls_record_ok(edt, paramRecord))
        return 1;
    QV_VAR_ATTR target;
    memset(&target, 0, sizeof target);
    QV_compile_parapos_to_pattr(edt, paramRecord, &target);
    int savedWarn = edt->nowr_warn;
    if (!mode && edt->nowr_warn < 2)
        edt->nowr_warn = 2;
    // An argument with no result kind of its own (0) is converted as a constant.
    int source = arg->atrv.exp_type ? arg->atrv.exp_type : QV_EXPIS_const;
    int r = check_implicit_conversion(edt, NULL, &target, &arg->atrv, QV_EXPIS_addr, source);
    edt->nowr_warn = savedWarn;
    return r;
}

static int is_class_template(QVPP *edt, int templateRecord)
{
    return cls_record_ok(edt, templateRecord) &&
           QV_VAR_FIELD(edt, templateRecord, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_CLASS;
}

/* The name id of the entity an argument names; for a constant, a name
 * entered for the argument's spelled text (0 when it has none). */
static int argument_entity_name(QVPP *edt, const ARGDATA *a)
{
    // The record's own name is preferred; the spelled text is used only when the argument has no
    // named record.
    int r = a->atrv.varParapos;
    if (cls_record_ok(edt, r) && QV_GET_PARA_NAME(edt, r) > 0)
        return QV_GET_PARA_NAME(edt, r);
    // The sum is formed in long long so that a large position plus length cannot overflow before
    // it is compared with pos_defCnt.
    if (a->srpos <= 0 || a->len <= 0 || !edt->pos_defPtr || (long long)a->srpos + a->len > edt->pos_defCnt)
        return 0;
    char text[256];
    // One byte of the buffer is held back for the terminator written below.
    int n = QV_compile_pre_code(edt, text, (int)sizeof text - 1, edt->pos_defPtr + a->srpos, a->len, 0);
    if (n <= 0)
        return 0;
    text[n] = 0;
    return find_or_add_name(edt, text, n, 1);
}

static int is_function_argument(const ARGDATA *a)
{
    // A typedef can carry the function flag as well, but it names a type, not a function, so it is
    // excluded.
    return (a->atrv.varState & QV_VSTATE_function) != 0 && a->atrv.varType != QV_VAR_typedef;
}

/* 0 when an arithmetic value parameter (no pointer levels) is given a value
 * that is no constant (a variable's value); a row that says nothing of its
 * result kind (0) is taken as a constant. */
static int constant_enough(QVPP *edt, int paramRecord, const ARGDATA *a)
{
    // Pointer, reference and non-arithmetic parameters are passed here; the rule about constants
    // does not apply to them.
    if (cls_stars(edt, paramRecord) != 0 || cls_base_kind(edt, paramRecord) > QV_VAR_float ||
        (GET_PARA_STATE(edt, paramRecord) & (QV_VSTATE_refvar | QV_VSTATE_2refvar)))
        return 1;
    // An argument with pointer levels also passes, so its misfit with an arithmetic parameter is
    // left to the type checks that follow in the callers.
    return a->atrv.varStars != 0 ||
           (a->atrv.exp_type != QV_EXPIS_val && a->atrv.exp_type != QV_EXPIS_addr);
}

// Returns 1 when the list fits and 0 when it does not. k walks the parameters and i the arguments;
// until a pack is met they advance together, so parameter k is matched with args[k]. paramsInScope
// is the position of the parameter records that arguments of kind QV_VAR_mac refer to.
int check_template_arguments(QVPP *edt, int templateRecord, ARGDATA *args, int count,
                             int paramsInScope)
{
    if (!edt || (!args && count > 0))
        return 0;
    int first;
    int n = template_parameter_records(edt, templateRecord, &first);
    int isClass = is_class_template(edt, templateRecord);
    if (count == 0 && n == 0 && isClass) {
        QV_compile_err(2753, edt, templateRecord, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    // The cut comes before the loop, so the excess test and the counts in the messages use the
    // reduced number.
    if (count > QV_TMP_PARA_NUM)
        count = QV_TMP_PARA_NUM;
    int i = 0, packTook = 0;
    for (int k = 0; k < n; k++) {
        int pr = first + k * TEMP_PARAM_RECORD_SIZE;
        int name = QV_GET_PARA_NAME(edt, pr);
        // A pack takes all remaining arguments, possibly none, because this test comes before the
        // one for missing arguments. They are named after the pack but not checked against it, and
        // packTook switches off the test for surplus arguments.
        if (IS_PARA_STATE(edt, pr, QV_VSTATE_moreargs)) {
            for (; i < count; i++)
                args[i].atrv.varpos = name;
            packTook = 1;
            break;
        }
        // Arguments have run out. A default on this parameter ends the check with success, without
        // a look at the later parameters. For a function template a short list is accepted even
        // without a default; only a class template reports it.
        if (i >= count) {
            if (QV_VAR_FIELD(edt, pr, VAR_DefaultPos, int) > 0)
                return 1;
            if (!isClass)
                return 1;
            QV_compile_err(2976, edt, templateRecord, count, n, LOC_TOO_FEW, QV_LINE_ERR);
            return 0;
        }
        ARGDATA *a = &args[i++];
        a->atrv.varpos = name;
        int pk = cls_kind(edt, pr);
        int ak = a->atrv.varType;
        // The argument is itself a template parameter, given by a 1-based index in the low byte of
        // tempMac. Index 3 leads to paramsInScope + 2 * 56, that is 112 bytes in. Index 0 refers
        // to nothing and is an error unless a type parameter is being filled.
        if (ak == QV_VAR_mac) {
            if (pk == QV_VAR_typename)
                continue;
            int ref = (unsigned char)a->atrv.tempMac;
            int rp = paramsInScope + (ref - 1) * TEMP_PARAM_RECORD_SIZE;
            if (ref <= 0 || paramsInScope <= 0 || rp + TEMP_PARAM_RECORD_SIZE > edt->qv_stable_len) {
                QV_compile_err(2975, edt, templateRecord, name, k + 1, LOC_REFERENCE_WITHOUT_INDEX,
                               QV_LINE_ERR);
                return 0;
            }
            // Only non-type parameters get this far, so a reference to a type parameter is a type
            // where a value is needed.
            if (cls_kind(edt, rp) == QV_VAR_typename) {
                QV_compile_err(2993, edt, templateRecord, QV_GET_PARA_NAME(edt, rp), k + 1,
                               LOC_TYPE_PARAMETER_GIVEN, QV_LINE_ERR);
                return 0;
            }
            continue;
        }
        if (ak == QV_VAR_pos)
            continue;
        /* An argument that failed its own parse was reported there; an
         * instance made with it would only repeat the error. */
        if (ak == QV_VAR_none)
            return 0;
        if (pk == QV_VAR_typename) {
            int fits = ak == QV_VAR_typedef || ak == QV_VAR_template ||
                       (a->atrv.varState & QV_VSTATE_npack);
            if (!fits) {
                QV_compile_err(2923, edt, templateRecord, name, argument_entity_name(edt, a), LOC_NOT_A_TYPE,
                               QV_LINE_ERR);
                return 0;
            }
            continue;
        }
        if (pk == QV_VAR_mac) {
            // For `template<typename T, T v>` the byte of v is 0, so with T given as int the value
            // is checked against args[0], int. i has already moved on, so earlier < i - 1 admits
            // only arguments before the current one. If that argument is not a typedef, the value
            // is accepted without a conversion check.
            int earlier = QV_VAR_FIELD(edt, pr, VAR_LastPos, unsigned char);
            if (earlier < i - 1 && args[earlier].atrv.varType == QV_VAR_typedef) {
                // The check works on a copy, so the earlier argument's own attributes stay as they
                // are.
                QV_VAR_ATTR target = args[earlier].atrv;
                int savedWarn = edt->nowr_warn;
                if (edt->nowr_warn < 2)
                    edt->nowr_warn = 2;
                int source = a->atrv.exp_type ? a->atrv.exp_type : QV_EXPIS_const;
                int r = check_implicit_conversion(edt, NULL, &target, &a->atrv, QV_EXPIS_addr, source);
                edt->nowr_warn = savedWarn;
                if (r)
                    return 0;
            }
            continue;
        }
        if (pk == QV_VAR_pos) {
            // Only functions are compared with the parameter's text; other arguments are let
            // through. i - 1 is the number of arguments before this one, which the text may refer
            // to.
            if (is_function_argument(a) &&
                !match_function_template_parameter(edt, pr, templateRecord, args, i - 1, a))
                return 0;
            continue;
        }
        /* A type, or a variable's value for an arithmetic parameter: an
         * instance is known by its constants. */
        if (ak == QV_VAR_typedef || ak == QV_VAR_template || !constant_enough(edt, pr, a)) {
            QV_compile_err(2975, edt, templateRecord, name, k + 1, LOC_TYPE_FOR_VALUE, QV_LINE_ERR);
            return 0;
        }
        if (check_conversion_to_type(edt, pr, a, 1))
            return 0;
    }
    // One surplus argument is tolerated if it carries the npack flag. Other surplus fails, with a
    // message only for class templates: 3 arguments for 2 parameters without a pack give 2977.
    if (!packTook && i < count) {
        int extra = count - i;
        if (extra == 1 && (args[i].atrv.varState & QV_VSTATE_npack))
            return 1;
        if (isClass)
            QV_compile_err(2977, edt, templateRecord, count, n, LOC_TOO_MANY, QV_LINE_ERR);
        return 0;
    }
    return 1;
}

/* The first overload along the chain from function whose derived type is
 * the function-type record wanted, or 0. cachedOnly: only a type record
 * that exists already is compared (no record is made). */
static int overload_of_type(QVPP *edt, int function, int wanted, int cachedOnly)
{
    // Without this exit a derived type of 0 would compare equal to a wanted type of 0 and be taken
    // as a match.
    if (!wanted)
        return 0;
    // Overloads are linked through VAR_LastPos. The walk ends at an invalid record, at one that
    // links to itself, or after 100000 steps.
    for (int f = function, guard = 0; cls_record_ok(edt, f) && guard < 100000; guard++) {
        QV_VAR_ATTR fa;
        memset(&fa, 0, sizeof fa);
        QV_compile_parapos_to_pattr(edt, f, &fa);
        int derived = cachedOnly ? find_cached_derived_type(edt, &fa, 0, 0) : make_derived_type(edt, &fa, 0, 0);
        if (derived == wanted)
            return f;
        int next = QV_VAR_FIELD(edt, f, VAR_LastPos, int);
        if (next == f)
            break;
        f = next;
    }
    return 0;
}

// Returns 0 for a fit and nonzero for a misfit, the reverse of check_template_arguments. The
// function and array cases never report, even when report is set.
int match_template_parameter(QVPP *edt, int templateRecord, int paramRecord, ARGDATA *arg,
                             ARGDATA *args, int index, int report)
{
    if (!edt || !arg || !cls_record_ok(edt, paramRecord))
        return 1;
    /* An argument that failed its own parse was reported there. */
    if (arg->atrv.varType == QV_VAR_none)
        return 1;
    int pk = cls_kind(edt, paramRecord);
    int name = QV_GET_PARA_NAME(edt, paramRecord);
    const QV_VAR_ATTR *v = &arg->atrv;
    int stars = cls_stars(edt, paramRecord);
    switch (pk) {
    case QV_VAR_func: {
        int record = QV_VAR_FIELD(edt, paramRecord, VAR_FuncRetPos, int);
        // Function types are compared by the position of their type record, so equal types must
        // share one record. The pointer levels must agree too.
        if (v->varType == QV_VAR_typedef && v->varBaseType == QV_VAR_func)
            return !(v->varStars == stars && v->varArypos == record);
        // A function's name fits a parameter with one pointer level when some overload has exactly
        // that type. Only cached types are compared, so a trial adds no type records.
        if (is_function_argument(arg) && stars == 1)
            return !overload_of_type(edt, v->varParapos, record, 1);
        return 1;
    }
    case QV_VAR_array: {
        int record = QV_VAR_FIELD(edt, paramRecord, VAR_FuncRetPos, int);
        if (v->varBaseType != QV_VAR_array || !cls_record_ok(edt, v->varArypos) || !cls_record_ok(edt, record))
            return 1;
        int dims = QV_VAR_FIELD(edt, v->varArypos, VAR_ARRAYpos, unsigned char);
        int want = QV_VAR_FIELD(edt, record, VAR_ARRAYpos, unsigned char);
        if (dims == want)
            return v->varArypos != record;
        // An argument with more dimensions is reduced by the difference first: 3 dimensions
        // against a wanted 2 asks for a subarray one level down, whose record must then be the
        // wanted one.
        if (dims > want) {
            QV_VAR_ATTR sub;
            memset(&sub, 0, sizeof sub);
            make_subarray_type(edt, (QV_VAR_ATTR *)v, v->varArypos, &sub, dims - want);
            return sub.varArypos != record;
        }
        return 1;
    }
    case QV_VAR_typename:
        if ((v->varState & QV_VSTATE_npack) || v->varType == QV_VAR_typedef || v->varType == QV_VAR_template)
            return 0;
        if (report)
            QV_compile_err(2974, edt, templateRecord, name, index + 1, LOC_EXPLICIT_NOT_TYPE, QV_LINE_ERR);
        return 1;
    case QV_VAR_pos:
        // The result is the position of the matching overload, so nonzero means a fit here, while
        // this function signals a fit with 0.
        if (is_function_argument(arg) &&
            match_function_template_parameter(edt, paramRecord, templateRecord, args, index, arg))
            return 0;
        if (report)
            QV_compile_err(2974, edt, templateRecord, name, index + 1, LOC_EXPLICIT_NOT_TYPE, QV_LINE_ERR);
        return 1;
    default:
        break;
    }
    /* A value parameter. */
    int fits = 0;
    int base = cls_base_kind(edt, paramRecord);
    // A type or a function never fits a parameter that reaches this point, whatever its pointer
    // levels.
    if (v->varType == QV_VAR_typedef || is_function_argument(arg)) {
        fits = 0;
    } else if (v->varStars == stars) {
        // Both sides must agree on the elementptr flag. If it is set, the parent, the base kind
        // and, for classes, the structure must match. Otherwise a pointer needs only the same base
        // kind, and a plain value needs a type up to QV_VAR_uint64 and must pass constant_enough.
        unsigned int pm = GET_PARA_STATE(edt, paramRecord) & QV_VSTATE_elementptr;
        if ((v->varState & QV_VSTATE_elementptr) != pm)
            fits = 0;
        else if (pm)
            fits = v->varParentpos == QV_VAR_FIELD(edt, paramRecord, VAR_STRUCTParentpos, int) &&
                   v->varBaseType == base &&
                   (!cls_is_class_kind(base) || v->varStructpos == cls_struct(edt, paramRecord));
        else if (stars)
            fits = v->varBaseType == base;
        else
            fits = v->varType <= QV_VAR_uint64 && constant_enough(edt, paramRecord, arg);
    } else if (v->varBaseType == QV_VAR_array && v->varStars < stars && cls_record_ok(edt, v->varArypos)) {
        // An array can stand for a pointer: `char[5]` has 0 stars, so for a `char *` parameter one
        // level is taken off and the element's base kind, char, is compared.
        QV_VAR_ATTR elem;
        memset(&elem, 0, sizeof elem);
        make_subarray_type(edt, (QV_VAR_ATTR *)v, v->varArypos, &elem, stars - v->varStars);
        fits = elem.varBaseType == base;
    }
    if (fits)
        return 0;
    if (report)
        QV_compile_err(2975, edt, templateRecord, name, index + 1, LOC_EXPLICIT_MISFIT, QV_LINE_ERR);
    return 1;
}

// Returns the record of the overload whose type equals the parameter's, or 0 if there is none. For
// a parameter kept as text, that text is rewritten with the first count arguments, parsed as a
// declaration, and the resulting function type is looked up along the overload chain.
int match_function_template_parameter(QVPP *edt, int paramRecord, int templateRecord, ARGDATA *args,
                                      int count, ARGDATA *arg)
{
    if (!edt || !arg || !cls_record_ok(edt, paramRecord) || !is_function_argument(arg))
        return 0;
    /* A parameter of function kind carries its function type already. */
    if (cls_kind(edt, paramRecord) == QV_VAR_func)
        return overload_of_type(edt, arg->atrv.varParapos, QV_VAR_FIELD(edt, paramRecord, VAR_FuncRetPos, int), 0);
    int row = cls_struct(edt, paramRecord);
    if (row < 0 || row >= edt->template_srccnt || !edt->template_srcPointer)
        return 0;
    const SRCMEM *src = &edt->template_srcPointer[row];
    if (!src->buf || src->len <= 0)
        return 0;
    // Line and file number are saved because the parsing below works on generated text; later
    // messages must refer to the caller's place again.
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    TEMPLATE_TEXT out = { NULL, 0, 0 };
    rewrite_template_text(edt, (const unsigned char *)src->buf, src->len, &out, 0, 0, 0, templateRecord, NULL, args,
                          count, 0);
    // The rewritten text needs room for a closing semicolon and the zeroed tail behind it.
    if (!out.bytes || out.length + 1 + QV_PRECODE_TAIL > out.capacity) {
        if (!QV_growRealloc(&out.bytes, out.length, &out.capacity, 1 + QV_PRECODE_TAIL, 1, 64)) {
            free(out.bytes);
            QV_compile_err(1111, edt, LOC_DECLARATION_TEXT, 0, 0, 0, QV_LINE_ERR);
            edt->lineNo = line;
            return 0;
        }
    }
    unsigned char *t = out.bytes;
    int end = out.length;
    // The semicolon gives the declarator a definite end, and the zero bytes keep reads just past
    // it within initialised memory.
    t[end++] = ';';
    memset(t + end, 0, QV_PRECODE_TAIL);
    int result = 0;
    // Raised for the trial parse only and put back before the result is returned.
    int savedWarn = edt->nowr_warn;
    if (edt->nowr_warn < 2)
        edt->nowr_warn = 2;
    QV_VAR_ATTR type;
    memset(&type, 0, sizeof type);
    int p = 0;
    QV_compile_get_const_var(edt, t, &p, end, &type, 1);
    // Text that does not start with a type leaves result at 0, which the callers take as no match.
    if (type.varType == QV_VAR_typedef) {
        unsigned char c;
        // Takes the marks that belong to the return type, such as the star in `int *f(int)`,
        // before the name or parenthesis is examined.
        p = parse_type_suffix(edt, t, p, end, &type, &c);
        if (c == QV_HEAD_BYTE_VARIABLE && !cls_is_keyword(cls_token_id(edt, t, p, end))) {
            /* `R name(P)`: the copy is made `R (*)(P)`, whose function type
             * is the declared one (a function parameter is its pointer). */
            unsigned char d;
            cls_peek(edt, t, p + 5, end, &d);
            if (d == '(') {
                // The name token's 5 bytes are overwritten in place with `(*)` and two spaces, so
                // the length and end stay valid. `int f(char)` becomes `int (*)(char)`, and p now
                // stands on the new parenthesis.
                t[p] = '(';
                t[p + 1] = '*';
                t[p + 2] = ')';
                t[p + 3] = QV_HEAD_SPACE;
                t[p + 4] = QV_HEAD_SPACE;
                c = '(';
            } else {
                // A name not followed by a parenthesis is skipped, and the byte after it decides
                // whether a declarator follows.
                p = cls_next(edt, t, p + 5, end, &c);
            }
        }
        // A function type or a single pointer to one is accepted; a pointer to a function pointer
        // is not. varArypos then holds the function type's record, against which the overloads are
        // compared.
        if (c == '(' && parse_declarator(edt, t, &p, end, &type, NULL) > 0 &&
            type.varBaseType == QV_VAR_func && type.varStars < 2) {
            // Unlike the trial in match_template_parameter, this lookup may create type records
            // for the overloads.
            result = overload_of_type(edt, arg->atrv.varParapos, type.varArypos, 0);
        }
    }
    edt->nowr_warn = savedWarn;
    free(out.bytes);
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return result;
}
