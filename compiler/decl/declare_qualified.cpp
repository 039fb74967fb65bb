/* declare_qualified.cpp - a declarator name written through its classes,
 * `R S::f(...)`, `S::S(...)`, `S::~S()`, `int S::count = 0;`: out-of-class
 * definitions of member functions and of static data members.
 *
 * Each qualifier must be a class; the member is sought in it and becomes
 * the next qualifier when another `::` follows. A member function goes to
 * the function-declarator compiler with its class. A static data member
 * gets its initialiser text stored (or the text `{}` for a definition
 * without one), a placeholder record of the definition's own type is
 * compared with the member, and the member is laid out in static data.
 */
#include <string.h>
#include "compiler/interfaces.h"
#include "compiler/decl/declare_state.h"

#define NOTE_NOT_CLASS 3
#define NOTE_NOT_MEMBER 1716
#define NOTE_NO_SPECIAL_MEMBER 2
#define NOTE_TOKEN_AFTER_SCOPE 111
#define NOTE_MEMBER_NOT_TEMPLATE 2
#define NOTE_STATIC_TWICE 7
#define NOTE_CONST_UNINITIALISED 2

static int is_class_kind(int k) { return k >= QV_VAR_struct && k <= QV_VAR_class; }

/* 1 when rec may qualify a name: a class (not a pointer, array, function
 * type or function); a reference with one level passes. */
static int qualifies(QVPP *edt, int rec)
{
    if (!lk_record_ok(edt, rec))
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, rec);
    if (h->type != QV_VAR_typedef || !is_class_kind(h->baseType) || (h->state & QV_VSTATE_function))
        return 0;
    return h->stars == 0 || (h->stars == 1 && (h->state & QV_VSTATE_refvar));
}

static int class_record(QVPP *edt, int rec)
{
    int c = QV_var_head(edt, rec)->structPos;
    return lk_record_ok(edt, c) ? c : rec;
}

/* The unqualified name a class answers to (a class made from a template:
 * the template's). */
static int own_name(QVPP *edt, int cls)
{
    int tpl = QV_VAR_FIELD(edt, cls, VAR_tempClasspos, int);
    if (IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp) && lk_record_ok(edt, tpl))
        return lk_last_component(edt, lk_defining_name(edt, tpl));
    return lk_last_component(edt, lk_defining_name(edt, cls));
}

static int nothing(QVPP *edt, DECLARE *d, int *result)
{
    dd_skip_declaration(edt, d);
    *result = 0;
    return 1;
}

/* A text "{}" for a static member defined without initialiser. */
static void store_empty_braces(QVPP *edt, int member)
{
    unsigned char text[8] = { '{', '}', ';', 0, 0, 0, 0, 0 };
    int p = 0;
    unsigned char nc;
    int line = edt->lineNo;
    store_default_arg_text(edt, text, &p, 3, member, &nc, ';');
    edt->lineNo = line;
}

static int types_differ(QVPP *edt, const DECL_SPEC *s, int member)
{
    const VAR_HEAD *h = QV_var_head(edt, member);
    int sameBase = h->baseType == s->baseKind || (is_class_kind(h->baseType) && is_class_kind(s->baseKind));
    int classDiffers = s->typePos > 0 && h->structPos > 0 && s->typePos != h->structPos &&
                       class_record(edt, s->typePos) != class_record(edt, h->structPos);
    return h->type != s->kind || !sameBase || classDiffers || h->stars != s->stars || h->constStars != s->constByte;
}

static int static_member_definition(QVPP *edt, DECLARE *d, int member, int cls, int *result)
{
    DECL_SPEC *s = d->spec;
    const VAR_HEAD *h = QV_var_head(edt, member);
    int text = QV_get_default_pos(edt, member);
    int hasText = text >= 4 && text <= edt->arg_defCnt;
    int isStatic = (h->state & QV_VSTATE_static) != 0;
    dd_peek(edt, d);
    int paren = d->c == '(';
    int assign = d->c == '=' || paren;
    if (hasText || !isStatic || (s->specLow & DSPEC_STATIC)) {
        if (hasText)
            QV_compile_err(2086, edt, member, NOTE_STATIC_TWICE, 0, 0, QV_LINE_ERR);
        else if (!isStatic)
            QV_compile_err(2350, edt, member, 0, 0, 0, QV_LINE_ERR);
        else
            QV_compile_err(2720, edt, member, 0, 0, 0, QV_LINE_ERR);
        if (assign) {
            dd_advance(edt, d);
            d->p = d->q + 1;
            unsigned char nc;
            store_default_arg_text(edt, d->tokens, &d->p, d->end, member, &nc, ';');
            if (types_differ(edt, s, member))
                QV_compile_err(2371, edt, member, NOTE_STATIC_TWICE, 0, 0, QV_LINE_ERR);
            *result = 0;
            return 1;
        }
        if (hasText) {
            *result = 0;
            return 1;
        }
    }
    if (assign) {
        dd_advance(edt, d);
        /* The arguments keep their parentheses: the initialiser reads them
         * as a constructor's. */
        d->p = paren ? d->q : d->q + 1;
        unsigned char nc;
        if (!store_default_arg_text(edt, d->tokens, &d->p, d->end, member, &nc, ';')) {
            *result = 0;
            return 1;
        }
    } else {
        h = QV_var_head(edt, member);
        int isConstScalar = (h->constStars & 1) && !is_class_kind(h->baseType) && h->stars == 0 &&
                            h->arrays == 0 && h->baseType != QV_VAR_array;
        if (isConstScalar) {
            QV_compile_err(2734, edt, member, NOTE_CONST_UNINITIALISED, 0, 0, QV_LINE_ERR);
            *result = 0;
            return 1;
        }
        store_empty_braces(edt, member);
    }
    int line = edt->lineNo;
    int rec = dd_new_record(edt, d, QV_KEYW_FORCENAME);
    /* The dimensions written after the name were passed over: the new
     * record of an array member has none to compare. */
    const VAR_HEAD *mh = QV_var_head(edt, member);
    int arrayMember = mh->arrays > 0 || mh->baseType == QV_VAR_array;
    if (lk_record_ok(edt, rec) && !arrayMember)
        check_indirection_levels(edt, member, rec, line);
    define_static_member(edt, member, cls, QV_get_default_pos(edt, member), d->frame);
    edt->lineNo = line;
    *result = 0;
    return 1;
}

int dd_qualified_name(QVPP *edt, DECLARE *d, int *result)
{
    DECL_SPEC *s = d->spec;
    int savedClass = edt->func_class_Parapos;
    if (!d->record) {
        QV_compile_err(2653, edt, QV_KEYW_hasName_noDef, d->nameId, NOTE_NOT_CLASS, 0, QV_LINE_ERR);
        return nothing(edt, d, result);
    }
    int qual = d->record;
    for (int k = 0; k < 64 && lk_kind(edt, qual) == QV_VAR_using; k++) {
        int t = GET_PARA_VALUE(edt, qual);
        if (!lk_record_ok(edt, t))
            break;
        qual = t;
    }
    int member = 0, memberName = 0, cls = 0, tilde = 0, written = 0;
    for (int guard = 0; guard < 64; guard++) {
        if (!qualifies(edt, qual)) {
            QV_compile_err(2653, edt, 0, qual, NOTE_NOT_CLASS, 0, QV_LINE_ERR);
            return nothing(edt, d, result);
        }
        cls = class_record(edt, qual);
        if (QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0) {
            int done = complete_class_type(edt, cls);
            if (lk_record_ok(edt, done))
                cls = class_record(edt, done);
        }
        s->memberClassPos = cls;
        d->outClass = cls;
        int own = own_name(edt, cls);
        dd_advance(edt, d);
        d->p = d->q + 2;                    /* past `::` */
        dd_advance(edt, d);
        tilde = 0;
        if (d->c == '~') {
            tilde = 1;
            d->p = d->q + 1;
            dd_advance(edt, d);
        }
        if (d->c != QV_HEAD_BYTE_VARIABLE || d->q + 5 > d->end) {
            int q = d->q;
            report_token_error(2589, edt, d->tokens, &q, d->end, 0, QV_LINE_ERR);
            return nothing(edt, d, result);
        }
        int id = lk_token_id(edt, d->tokens, d->q);
        written = id;
        d->p = d->q + 5;
        if (id >= QV_KEYW_BASE && id != QV_KEYWORD_operator) {
            QV_compile_err(2589, edt, 0, id, 0, NOTE_TOKEN_AFTER_SCOPE, QV_LINE_ERR);
            return nothing(edt, d, result);
        }
        if (id == own) {
            memberName = tilde ? QV_KEYW_DESTRUCTOR : QV_KEYW_CONSTRUCTOR;
        } else if (tilde) {
            memberName = QV_KEYW_DESTRUCTOR;
        } else if (id == QV_KEYWORD_operator) {
            int savedDeep = edt->DeepPos;
            edt->DeepPos = cls;
            unsigned char nc = 0;
            int probe = d->p, line = edt->lineNo;
            int op = parse_operator_name(edt, d->tokens, &probe, d->end, 0, &nc, OPNAME_TOKEN_ONLY);
            edt->lineNo = line;
            if (op) {
                op = parse_operator_name(edt, d->tokens, &d->p, d->end, 0, &nc, OPNAME_DECLARATION);
            } else {
                /* A conversion function: its result type was read as the
                 * declaration's type; the name ends at the `(`. */
                op = QV_operator_name(edt, QV_OPERATOR_force);
                for (int guard = 0; guard < 64; guard++) {
                    dd_peek(edt, d);
                    if (d->q >= d->end || d->c == '(' || d->c == ';' || d->c == '{')
                        break;
                    d->p = d->q + precode_token_size(d->tokens + d->q);
                }
            }
            edt->DeepPos = savedDeep;
            if (!op) {
                *result = 0;
                return 1;
            }
            memberName = op;
            dd_peek(edt, d);
            if (d->c != '(') {
                *result = 0;
                return 1;
            }
        } else {
            memberName = id;
        }
        int where = cls;
        member = find_class_member(edt, &where, memberName, 1, 1);
        dd_peek(edt, d);
        if (d->c == '<' && !(d->q + 1 < d->end && (d->tokens[d->q + 1] == '<' || d->tokens[d->q + 1] == '='))) {
            if (!member || lk_kind(edt, member) != QV_VAR_template) {
                QV_compile_err(2913, edt, member ? 0 : QV_KEYW_hasName_noDef, member ? member : memberName,
                               NOTE_MEMBER_NOT_TEMPLATE, 0, QV_LINE_ERR);
                return nothing(edt, d, result);
            }
            int savedFC = edt->func_class_Parapos;
            edt->func_class_Parapos = cls;
            dd_advance(edt, d);
            int ip = d->q, name = memberName;
            int inst = instantiate_template(edt, d->tokens, &ip, d->end, member, &name, 0, 0);
            edt->func_class_Parapos = savedFC;
            if (!lk_record_ok(edt, inst)) {
                QV_compile_err(2913, edt, 0, member, NOTE_MEMBER_NOT_TEMPLATE, 0, QV_LINE_ERR);
                return nothing(edt, d, result);
            }
            member = inst;
            d->p = ip;
            dd_peek(edt, d);
        }
        if (!member) {
            if (memberName == QV_KEYW_CONSTRUCTOR || memberName == QV_KEYW_DESTRUCTOR)
                QV_compile_err(2600, edt, cls, NOTE_NO_SPECIAL_MEMBER, 0, 0, QV_LINE_ERR);
            else
                QV_compile_err(d->c == '(' ? 2039 : 2509, edt, memberName, cls, NOTE_NOT_MEMBER, 0, QV_LINE_ERR);
            return nothing(edt, d, result);
        }
        if (dd_scope_next(d) && qualifies(edt, member)) {
            qual = member;
            continue;
        }
        break;
    }
    d->record = member;
    d->nameId = memberName;
    d->varpos = GET_PARA_VALUE(edt, member);

    /* 8. The member found last. */
    if (tilde && written != own_name(edt, cls))
        QV_compile_err(2523, edt, member, 0, 0, 0, QV_LINE_ERR);
    dd_peek(edt, d);
    if (d->c == '(' && IS_PARA_STATE(edt, member, QV_VSTATE_static) &&
        !IS_PARA_STATE(edt, member, QV_VSTATE_function) && lk_kind(edt, member) < QV_VAR_typedef) {
        /* T C::m(args): a static data member constructed from arguments. */
        int r = static_member_definition(edt, d, member, cls, result);
        edt->func_class_Parapos = savedClass;
        return r;
    }
    if (d->c == '(') {
        int savedLine = edt->lineNo;
        edt->func_class_Parapos = cls;
        int g = d->q + 1;
        scan_group_types(edt, d->tokens, &g, d->end, GROUP_PARENS);
        edt->lineNo = savedLine;
        if (s->specLow & DSPEC_STATIC)
            QV_compile_err(2724, edt, member, 0, 0, 0, QV_LINE_ERR);
        int kind = memberName == QV_KEYW_CONSTRUCTOR || memberName == QV_KEYW_DESTRUCTOR ? memberName : 0;
        edt->class_out_def_func_flag++;
        dd_advance(edt, d);
        unsigned char nc = 0;
        int r = member;
        int got = compile_function_declarator(edt, d->tokens, &d->p, d->end, &nc, &r, s, memberName, kind,
                                              d->context, d->frame, member, d->table);
        edt->class_out_def_func_flag--;
        edt->func_class_Parapos = savedClass;
        *result = got;
        return 1;
    }
    while (d->c == '[') {
        dd_advance(edt, d);
        int r = d->q + 1;
        QV_compile_skip_source_code(edt, d->tokens, &r, d->end, 4, NULL);
        d->p = r;
        dd_peek(edt, d);
    }
    if (d->c != '=' && d->c != ';') {
        *result = member;
        return 1;
    }
    int r = static_member_definition(edt, d, member, cls, result);
    edt->func_class_Parapos = savedClass;
    return r;
}
