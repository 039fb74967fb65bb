/* decl_heads.cpp - the heads of a declaration: template, class, struct,
 * union and enum, declspec, and operator at statement start.
 *
 * A class head hands the whole specifier (name, base clause, body) to the
 * class compiler and takes back the class record, its size and alignment;
 * the record becomes the named type of the declaration and the loop goes on
 * with the declarators that follow. After a body the declaration must end
 * or name declarators: `struct S {...};` ends here, and inside a class an
 * anonymous struct or union becomes a nameless member.
 *
 * C4091 (a storage class or inline on a class definition that declares
 * nothing) keeps the mask of its bits (static, register, extern, mutable,
 * explicit, inline); typedef is not in it, so `typedef struct S {...};`
 * compiles silently.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/decl/decl_private.h"
#include "compiler/decl/statement_private.h"

enum {
    LOC_CLASS_SPECIFIERS = 5061,
    LOC_TEMPLATE_POSITION = 5062,
    LOC_C4091 = 1,
    LOC_DECLSPEC = 5063,
    LOC_CONVERSION_FUNCTION = 5064
};

#define CLASS_HEAD_CONFLICT_LOW     0xD7A3BFFEu
#define CLASS_HEAD_CONFLICT_HIGH    0xFFFFFFFDu
#define C4091_MASK_LOW              0x20540001u
#define C4091_MASK_HIGH             0x00000002u
#define OPERATOR_TYPE_MASK_LOW      0xDFE47FFEu

static int class_kind_of(int keyword)
{
    switch (keyword) {
    case QV_KEYWORD_struct: return QV_VAR_struct;
    case QV_KEYWORD_union: return QV_VAR_union;
    case QV_KEYWORD_class: return QV_VAR_class;
    default: return QV_VAR_enum;
    }
}

/* The storage class or inline that C4091 names: the last present of
 * typedef, inline, extern, static, register, mutable, explicit. */
static int c4091_keyword(unsigned int low, unsigned int high)
{
    int kw = 0;
    if (low & QV_SPEC_typedef) kw = QV_KEYWORD_typedef;
    if (high & QV_SPEC2_inline) kw = QV_KEYWORD_inline;
    if (low & QV_SPEC_extern) kw = QV_KEYWORD_extern;
    if (low & QV_SPEC_static) kw = QV_KEYWORD_static;
    if (low & QV_SPEC_register) kw = QV_KEYWORD_register;
    if (low & QV_SPEC_mutable) kw = QV_KEYWORD_mutable;
    if (low & QV_SPEC_explicit) kw = QV_KEYWORD_explicit;
    return kw;
}

/* An elaborated `struct S` naming a class typedef, followed by a declarator
 * name and `=` or `{`: read as a plain declaration of type S. */
static int elaborated_declaration(QVPP *edt, STATEMENT_STATE *st, int p)
{
    unsigned char c = 0;
    int q = decl_peek_token(edt, st->tokens, p, st->end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos)
        return 0;
    int id = decl_token_name_id(edt, st->tokens, q, st->end);
    int rec = 0;
    if (c == QV_HEAD_BYTE_parapos) {
        rec = precode_i32(st->tokens + q + 1);
    } else {
        if (id >= QV_KEYW_BASE)
            return 0;
        int vp = id;
        rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL | QV_SEARCH_TYPES);
        if (vp == QV_KEYW_hasName_noDef)
            rec = 0;
    }
    if (rec <= 0 || rec + VAR_BLANK_HEAD > edt->qv_stable_cnt)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    if (h->type != QV_VAR_typedef || h->baseType < QV_VAR_struct || h->baseType > QV_VAR_class)
        return 0;
    unsigned char n = 0;
    int r = decl_peek_token(edt, st->tokens, q + 5, st->end, &n);
    if (n != QV_HEAD_BYTE_VARIABLE)
        return 0;
    unsigned char after = 0;
    decl_peek_token(edt, st->tokens, r + 5, st->end, &after);
    if (after != '=' && after != '{')
        return 0;
    *st->pos = decl_next_token(edt, st->tokens, p, st->end, &c) + 5;
    apply_named_type_specifier(edt, st, rec);
    return 1;
}

/* Declares the nameless member of an anonymous struct or union. */
static int anonymous_member(QVPP *edt, STATEMENT_STATE *st, int cls, int kind, int size)
{
    int name = edt->noName_cnt--;
    int rec = QV_compile_create_variable(edt, name, edt->lineNo, 0, 0);
    if (!rec)
        return 0;
    int align = QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char);
    int offset = place_declared_object(edt, st, size, align > 0 ? align : 1);
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->type = (unsigned char)kind;
    h->baseType = (unsigned char)kind;
    h->structPos = cls;
    h->size = size;
    h->value = offset;
    h->structParent = edt->DeepPos;
    h->state |= (unsigned int)st->access;
    /* its members' initializers are run by the class's constructors */
    if (check_anonymous_aggregate(edt, cls) && st->context)
        st->context->member_needs |= STMT_NEEDS_CONSTRUCTOR;
    return rec;
}

int decl_compile_class_head(QVPP *edt, STATEMENT_STATE *st, int keyword, int typeWord,
                       int templateRecord)
{
    unsigned char c = 0;
    int p = *st->pos;
    int scoped = 0;
    int kind = class_kind_of(keyword);
    if (kind == QV_VAR_enum) {
        int q = decl_peek_token(edt, st->tokens, p, st->end, &c);
        int id = decl_token_name_id(edt, st->tokens, q, st->end);
        if (id == QV_KEYWORD_class || id == QV_KEYWORD_struct) {
            scoped = 1;
            p = decl_next_token(edt, st->tokens, p, st->end, &c) + 5;
            q = decl_peek_token(edt, st->tokens, p, st->end, &c);
            if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos)
                QV_compile_err(3430, edt, 0, 0, 0, 0, QV_LINE_ERR);
        }
    }
    if (st->specHigh == QV_SPEC2_friend && st->specLow == 0 && edt->DeepPos && kind != QV_VAR_enum) {
        int next = 0;
        int q = p;
        if (parse_friend_name(edt, st->tokens, &q, st->end, &next)) {
            *st->pos = q;
            return STMT_DONE;
        }
    }
    unsigned int badLow = st->specLow & CLASS_HEAD_CONFLICT_LOW;
    unsigned int badHigh = st->specHigh & CLASS_HEAD_CONFLICT_HIGH;
    if (badLow || badHigh) {
        report_specifier_conflict(edt, 0, badLow, badHigh, 0, 0, keyword, LOC_CLASS_SPECIFIERS, 2632);
        st->specLow &= ~badLow;
        st->specHigh &= ~badHigh;
    }
    if (typeWord == 0 && elaborated_declaration(edt, st, p))
        return STMT_NEXT;

    int sizeOut = 0, alignOut = 0, bodyRead = 0;
    int flags = (scoped ? CLASS_SPEC_SCOPED_ENUM : 0) | (st->specLow & QV_SPEC_typedef ? CLASS_SPEC_TYPEDEF : 0);
    int tw = typeWord;
    int rec = compile_class_specifier(edt, st->tokens, &p, st->end, &tw, &sizeOut, &alignOut, keyword, 0,
                                      st->mode, flags, templateRecord, &bodyRead);
    *st->pos = p;
    if (sizeOut == CLASS_SIZE_BASE_ERROR) {
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, p, st->end);
        return STMT_DONE;
    }
    if (sizeOut == CLASS_SIZE_NOTHING || !QV_record_fits(edt, rec)) {
        if (st->mode == STMT_MODE_PARAMS)
            return STMT_END;
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, p, st->end);
        return STMT_DONE;
    }
    int cls = rec;
    int size = sizeOut;
    if (sizeOut == CLASS_SIZE_EXISTING) {
        VAR_HEAD *h = QV_var_head(edt, rec);
        if (QV_record_fits(edt, h->structPos))
            cls = h->structPos;
        size = QV_get_SIZE_pos(edt, cls);
    }
    if (kind == QV_VAR_enum) {
        st->specLow |= QV_SPEC_named;
        st->namedType = cls;
        st->baseKind = alignOut >= QV_VAR_char && alignOut <= QV_VAR_uint64 ? alignOut : QV_VAR_int;
        st->baseSize = size > 0 ? size : 4;
    } else {
        st->specLow |= kind == QV_VAR_struct ? QV_SPEC_struct : kind == QV_VAR_union ? QV_SPEC_union
                                                                                    : QV_SPEC_class;
        st->namedType = cls;
        st->baseKind = kind;
        st->baseSize = size;
    }
    /* A class being defined keeps its name in that word for the walk over
     * its members; its namespace is stored when its body closes. */
    if (QV_VAR_FIELD(edt, cls, VAR_FILEpos, int) != QV_CLASS_BEING)
        QV_set_nsID_pos(edt, cls, edt->curNS);
    if (edt->DeepPos == 0 && IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp) &&
        IS_PARA_STATE(edt, cls, QV_VSTATE_class_has_static))
        define_class_static_members(edt, cls + VAR_HEAD_SIZE, cls + VAR_HEAD_SIZE + EXDATlen(edt, cls),
                                    cls, &st->running);
    if (!bodyRead) {
        /* `struct S;`: a forward declaration is complete. */
        decl_peek_token(edt, st->tokens, p, st->end, &c);
        if (c == ';' && !(st->specLow & QV_SPEC_typedef)) {
            *st->pos = decl_next_token(edt, st->tokens, p, st->end, &c) + 1;
            return STMT_DONE;
        }
        return STMT_NEXT;
    }
    st->classBodyClosed = 1;
    int q = decl_peek_token(edt, st->tokens, p, st->end, &c);
    if (c != ';')
        return STMT_NEXT;
    if (st->mode < STMT_MODE_PARAMS &&
        ((st->specLow & C4091_MASK_LOW) || (st->specHigh & C4091_MASK_HIGH))) {
        int kw = c4091_keyword(st->specLow, st->specHigh);
        QV_compile_err(4091, edt, kw, cls, kind - QV_VAR_struct, LOC_C4091, QV_LINE_ERR);
    }
    if ((st->mode == STMT_MODE_STRUCT || st->mode == STMT_MODE_UNION || st->mode == STMT_MODE_CLASS) &&
        kind != QV_VAR_enum && QV_GET_PARA_NAME(edt, cls) <= QV_KEYW_NO_NAME &&
        !(st->specLow & QV_SPEC_typedef)) {
        if (!anonymous_member(edt, st, cls, kind, size))
            return STMT_ABORT;
    }
    *st->pos = decl_next_token(edt, st->tokens, p, st->end, &c) + 1;
    (void)q;
    return STMT_DONE;
}

/* ------------------------------------------------------------------------
 * template
 */
static int template_statement(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char c = 0;
    int p = decl_next_token(edt, st->tokens, *st->pos, st->end, &c);
    int nameNext = c == QV_HEAD_BYTE_VARIABLE || c == QV_HEAD_BYTE_parapos;
    if ((c != '<' && !nameNext) || (st->specLow & ~QV_SPEC_extern) || (st->specHigh & ~QV_SPEC2_friend)) {
        report_missing_before(edt, st->tokens, *st->pos, st->end, ';', LOC_TEMPLATE_POSITION);
        *st->pos = decl_skip_to_statement_end(edt, st->tokens, p, st->end);
        return STMT_DONE;
    }
    int nameOut = 0, kindOut = 0, templateOut = 0;
    int q = p;
    /* A pending function specialization left by an earlier declaration
     * (its instance existed already) must not hide this one's. */
    edt->class_func_parapos = 0;
    edt->class_func_name = 0;
    int before = 0;
    int ok = compile_template_declaration(edt, st->tokens, &q, st->end, &nameOut, 0, &kindOut, &templateOut,
                                          st->friendPos, st->friendLine);
    int readOn = edt->class_func_parapos != 0 && edt->class_func_parapos != before;
    *st->pos = q;
    if (!ok)
        return STMT_END;
    if (kindOut == -1 && nameOut >= QV_KEYWORD_class && nameOut <= QV_KEYWORD_while)
        return decl_compile_class_head(edt, st, nameOut, -1, templateOut);
    if (readOn)
        return STMT_NEXT;
    return STMT_DONE;
}

/* ------------------------------------------------------------------------
 * declspec
 */
static int word_is(QVPP *edt, int id, int *slot)
{
    return *slot != 0 && id == *slot;
}

static int declspec_statement(QVPP *edt, STATEMENT_STATE *st)
{
    unsigned char c = 0;
    int p = decl_next_token(edt, st->tokens, *st->pos, st->end, &c);
    if (c != '(') {
        *st->pos = p;
        return STMT_END;
    }
    register_declspec_names(edt);
    p++;
    for (int guard = 0; guard < 4096; guard++) {
        p = decl_next_token(edt, st->tokens, p, st->end, &c);
        if (p >= st->end)
            break;
        if (c == ')') {
            p++;
            break;
        }
        if (c == ',') {
            p++;
            continue;
        }
        int start = p;
        int id = c == QV_HEAD_BYTE_VARIABLE ? decl_token_name_id(edt, st->tokens, p, st->end) : QV_KEYW_noName;
        if (c == QV_HEAD_BYTE_VARIABLE)
            p += 5;
        else
            p += decl_token_length(st->tokens, p, st->end);
        unsigned char n = 0;
        int q = decl_peek_token(edt, st->tokens, p, st->end, &n);
        if (word_is(edt, id, &edt->CC_KEYW_naked)) {
            if (st->specLow & QV_SPEC_naked)
                QV_compile_err(2632, edt, (intptr_t)"naked", id, 0, LOC_DECLSPEC, QV_LINE_ERR);
            st->specLow |= QV_SPEC_naked;
        } else if (word_is(edt, id, &edt->CC_KEYW_noreturn)) {
            st->specHigh |= QV_SPEC2_noreturn;
        } else if (word_is(edt, id, &edt->CC_KEYW_align) && n == '(') {
            int at = q;
            if (!parse_align_value(edt, st->tokens, &at, st->end, st->className, 0))
                at = decl_skip_balanced_group(edt, st->tokens, q, st->end);
            p = at;
        } else if ((word_is(edt, id, &edt->CC_KEYW_uuid) || word_is(edt, id, &edt->CC_KEYW_deprecated) ||
                    word_is(edt, id, &edt->CC_KEYW_allocate)) && n == '(') {
            p = decl_skip_balanced_group(edt, st->tokens, q, st->end);
        } else if (word_is(edt, id, &edt->CC_KEYW_selectany) || word_is(edt, id, &edt->CC_KEYW_dllimport) ||
                   word_is(edt, id, &edt->CC_KEYW_dllexport) || word_is(edt, id, &edt->CC_KEYW_nothrow) ||
                   word_is(edt, id, &edt->CC_KEYW_noalias) || word_is(edt, id, &edt->CC_KEYW_deprecated) ||
                   word_is(edt, id, &edt->CC_KEYW_noinline) || word_is(edt, id, &edt->CC_KEYW_thread) ||
                   word_is(edt, id, &edt->CC_KEYW_restrict)) {
            /* Accepted; no effect. */
        } else {
            if (n == '(')
                p = decl_skip_balanced_group(edt, st->tokens, q, st->end);
            QV_compile_err(2485, edt, (intptr_t)(st->tokens + start), p - start, 0, 0, QV_LINE_ERR);
        }
    }
    *st->pos = p;
    return STMT_NEXT;
}

/* ------------------------------------------------------------------------
 * operator at statement start
 */
/* `C::*` at `at` in a conversion's result type (`operator int C::*()`):
 * one member pointer level, *q behind the `*`. */
static int conversion_member_pointer(QVPP *edt, STATEMENT_STATE *st, int at, int *q)
{
    int savedTok = st->tokenPos, savedPos = *st->pos;
    st->tokenPos = at;
    int taken = decl_member_pointer_prefix(edt, st);
    if (taken)
        *q = *st->pos;
    st->tokenPos = savedTok;
    *st->pos = savedPos;
    return taken;
}

/* `decltype(e)` at `at` in a conversion's result type: applied as in a
 * declaration; the position behind it, or -1 when it is not read. */
static int conversion_decltype(QVPP *edt, STATEMENT_STATE *st, int at)
{
    int savedTok = st->tokenPos, savedPos = *st->pos;
    st->tokenPos = at;
    *st->pos = at + 5;
    int r = decl_compile_decltype_specifier(edt, st);
    int behind = r == STMT_NEXT && *st->pos > at + 5 ? *st->pos : -1;
    st->tokenPos = savedTok;
    *st->pos = savedPos;
    return behind;
}

/* Type words, named types (qualified too), pointer levels, a reference and
 * qualifiers, up to the `(`. */
int decl_read_conversion_type(QVPP *edt, STATEMENT_STATE *st, int p, int *notType)
{
    unsigned char *t = st->tokens;
    unsigned char c = 0;
    int q = p;
    *notType = 0;
    for (int guard = 0; guard < 64; guard++) {
        int at = decl_peek_token(edt, t, q, st->end, &c);
        q = at;
        if (at >= st->end || c == '(')
            break;
        if (c == '*') {
            st->starCount++;
            q = at + 1;
            continue;
        }
        if (c == '&' && !(st->specLow & (QV_SPEC_ref | QV_SPEC_rref))) {
            /* A reference result: one level more, as in any declaration. */
            int twice = at + 1 < st->end && t[at + 1] == '&';
            st->specLow |= twice ? QV_SPEC_rref : QV_SPEC_ref;
            st->starCount++;
            q = at + (twice ? 2 : 1);
            continue;
        }
        int global = c == ':' && at + 1 < st->end && t[at + 1] == ':';
        if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos && !global)
            break;
        int id = global ? QV_KEYW_noName : decl_token_name_id(edt, t, at, st->end);
        if (id == QV_KEYWORD_const || id == QV_KEYWORD_volatile) {
            /* The qualifiers of the result type (`const char *`), as in any
             * declaration. */
            if (id == QV_KEYWORD_const)
                record_const_level(edt, st);
            else
                apply_specifier_keyword(edt, st, id);
            q = at + 5;
            continue;
        }
        if (!global && at + 6 < st->end && t[at + 5] == ':' && t[at + 6] == ':' &&
            conversion_member_pointer(edt, st, at, &q))
            continue;
        if (global || (c == QV_HEAD_BYTE_VARIABLE && at + 6 < st->end && t[at + 5] == ':' &&
                       t[at + 6] == ':')) {
            /* A qualified type name (a nested class, a namespace's type, a
             * name of the global scope). */
            int w = at;
            unsigned char after = 0;
            int rec = resolve_qualified_name(edt, t, &w, st->end, &after, QNAME_PLAIN, 0);
            if (rec <= 0 || rec + VAR_BLANK_HEAD > edt->qv_stable_cnt ||
                QV_var_head(edt, rec)->type != QV_VAR_typedef || w <= at)
                break;
            apply_named_type_specifier(edt, st, rec);
            q = w;
            continue;
        }
        if (id == QV_KEYWORD_struct || id == QV_KEYWORD_class || id == QV_KEYWORD_union ||
            id == QV_KEYWORD_enum) {
            /* `operator struct M *()`: the tag's name follows */
            q = at + 5;
            continue;
        }
        if (id == QV_KEYWORD_decltype) {
            int behind = conversion_decltype(edt, st, at);
            if (behind < 0)
                break;
            q = behind;
            continue;
        }
        if (id >= QV_KEYW_BASE && id < QV_KEYW_CEND) {
            if (!apply_specifier_keyword(edt, st, id))
                break;
        } else {
            int rec = 0;
            if (c == QV_HEAD_BYTE_parapos) {
                rec = precode_i32(t + at + 1);
            } else {
                int vp = id;
                rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
                if ((unsigned int)vp >= QV_KEYW_hasName_noDef && (unsigned int)vp < QV_KEYW_CEND)
                    rec = 0;
            }
            if (rec > 0 && rec + VAR_BLANK_HEAD <= edt->qv_stable_cnt &&
                QV_var_head(edt, rec)->type == QV_VAR_template) {
                /* A class template-id (`operator Box<int>()`). */
                int behind = at + 5;
                int inst = decl_template_instance_at(edt, st, rec, at + 5, &behind);
                if (inst < 0) {
                    /* reported where the instance failed */
                    *notType = -1;
                    return -1;
                }
                if (inst > 0) {
                    apply_named_type_specifier(edt, st, inst);
                    q = behind;
                    continue;
                }
            }
            if (rec <= 0 || rec + VAR_BLANK_HEAD > edt->qv_stable_cnt ||
                QV_var_head(edt, rec)->type != QV_VAR_typedef) {
                *notType = c == QV_HEAD_BYTE_VARIABLE ? id : 0;
                break;
            }
            apply_named_type_specifier(edt, st, rec);
        }
        q = at + 5;
    }
    if (q < st->end && c == '(')
        return q;
    st->convStop = q;
    return -1;
}

/* operator T(...): the conversion function "operator force" whose result
 * type T is read here as the declaration's type (type words, named types,
 * pointer levels, a reference); the declarator follows at the `(`. */
static int conversion_function_statement(QVPP *edt, STATEMENT_STATE *st, int p)
{
    unsigned char *t = st->tokens;
    int notType = 0;
    int line = edt->lineNo;
    int q = decl_read_conversion_type(edt, st, p, &notType);
    if (notType < 0) {
        *st->pos = decl_skip_function_rest(edt, t, p, st->end);
        return STMT_DONE;
    }
    if (notType > 0) {
        /* A name that is no type where the result type belongs. */
        QV_compile_err(2061, edt, notType, 0, LOC_CONVERSION_FUNCTION, 0, QV_LINE_ERR);
        *st->pos = decl_skip_function_rest(edt, t, p, st->end);
        return STMT_DONE;
    }
    if (q < 0) {
        /* No type's token where the result type goes on (`operator
         * int[3]()`, `operator int (*)()`): a declarator form that a
         * conversion's result type cannot take. */
        int stop = st->convStop > p && st->convStop < st->end ? st->convStop : p;
        edt->lineNo = line;
        report_token_error(2059, edt, t, &stop, st->end, LOC_CONVERSION_FUNCTION, QV_LINE_ERR);
        *st->pos = decl_skip_function_rest(edt, t, p, st->end);
        return STMT_DONE;
    }
    st->specLow |= QV_SPEC_no_return_type;
    st->specHigh |= QV_SPEC2_operator;
    *st->pos = q;
    int name = edt->KEYW_buf_operator[QV_OPERATOR_COUNT - 2];
    if (edt->templateCnt > 0 && edt->templateName) {
        /* The text of a conversion template's instance declares the
         * instance: it is named by its instance name. */
        STRUCTTEMP *top = &edt->templateName[edt->templateCnt - 1];
        if (top->defPos > 0 && top->defPos + VAR_BLANK_HEAD <= edt->qv_stable_cnt &&
            QV_var_head(edt, top->defPos)->type == QV_VAR_template &&
            QV_PARA_NAME(edt, top->defPos) == name)
            name = top->typeName;
    }
    return decl_compile_default_entry(edt, st, name);
}

static int operator_statement(QVPP *edt, STATEMENT_STATE *st)
{
    if ((st->specLow & OPERATOR_TYPE_MASK_LOW) || (st->specHigh & ~0x3u) || st->namedType)
        return decl_compile_default_entry(edt, st, 0);
    int p = *st->pos;
    unsigned char next = 0;
    int saved = edt->nowr_warn;
    int line = edt->lineNo;
    int q = p;
    edt->nowr_warn = 2;
    int name = parse_operator_name(edt, st->tokens, &q, st->end, edt->DeepPos == 0, &next,
                                   OPNAME_DECLARATION);
    edt->nowr_warn = saved;
    int number = name ? get_operator_number(edt, name) : 0;
    unsigned char after = 0;
    int at = decl_peek_token(edt, st->tokens, p, st->end, &after);
    int word = after == QV_HEAD_BYTE_VARIABLE || after == QV_HEAD_BYTE_parapos
                   ? decl_token_name_id(edt, st->tokens, at, st->end) : QV_KEYW_noName;
    int scope = after == ':' && at + 1 < st->end && st->tokens[at + 1] == ':';
    if (!name && (scope || (word != QV_KEYW_noName && word != QV_KEYWORD_new && word != QV_KEYWORD_delete))) {
        /* operator T(): a conversion function. */
        edt->lineNo = line;
        return conversion_function_statement(edt, st, p);
    }
    if (name && number >= QV_OPERATOR_new && number <= QV_OPERATOR_array_delete &&
        (st->mode == STMT_MODE_BLOCK || st->mode == STMT_MODE_FUNCTION || st->mode == STMT_MODE_STATEMENT) &&
        st->specLow == 0 && st->specHigh == 0) {
        /* operator delete(p); in a body: a call, not a declaration. */
        edt->lineNo = line;
        return decl_expression_statement(edt, st);
    }
    if (!name || (number >= QV_OPERATOR_new && number <= QV_OPERATOR_array_delete)) {
        /* operator new and delete (or no name): an ordinary declaration. */
        edt->lineNo = line;
        if (name) {
            st->specLow = 0;
            st->specHigh = 0;
        }
        return decl_compile_default_entry(edt, st, 0);
    }
    st->specLow |= QV_SPEC_no_return_type;
    *st->pos = q;
    st->specHigh |= QV_SPEC2_operator;
    return decl_compile_default_entry(edt, st, name);
}

int decl_compile_head_keyword(QVPP *edt, STATEMENT_STATE *st, int keyword)
{
    switch (keyword) {
    case QV_KEYWORD_template: return template_statement(edt, st);
    case QV_KEYWORD_declspec: return declspec_statement(edt, st);
    case QV_KEYWORD_operator: return operator_statement(edt, st);
    default: return decl_compile_class_head(edt, st, keyword, 0, 0);
    }
}
