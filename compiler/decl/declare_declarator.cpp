/* declare_declarator.cpp - one declarator becomes a symbol record.
 *
 * The caller has read the declaration specifiers into a DECL_SPEC and the
 * declarator's name, and looked the name up in the innermost block. In
 * order: `auto` is deduced from the initialiser, names the caller could not
 * give are read (conversion functions, operator functions), look-ahead
 * entries of the declarator parser are taken, template-ids and parameter
 * lists are prepared, a qualified name is resolved through its classes;
 * then either the earlier record of the name in the same scope is taken or
 * a new record is made, its attributes written, and a function declarator
 * is handed to the function-declarator compiler.
 *
 * The record a function declarator gets is the last record of the table:
 * the function-declarator compiler rewrites it in place with its parameter
 * records appended, so nothing may be created between the two.
 */
#include <string.h>
#include "compiler/interfaces.h"
#include "compiler/decl/declare_state.h"
#include "compiler/class/class.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"


#define NOTE_REDEFINITION 4
#define NOTE_REDEF_PAREN 505
#define NOTE_REDEF_KIND 506
#define NOTE_REDEF_FUNCTYPE 507
#define NOTE_NOT_TEMPLATE 1
#define NOTE_TYPE_ID_NAME 6
#define NOTE_DESTRUCTOR_TYPE 1118

void dd_skip_declaration(QVPP *edt, DECLARE *d)
{
    for (int guard = 0; guard < 1000000; guard++) {
        dd_advance(edt, d);
        if (d->q >= d->end || d->c == ';')
            return;
        if (d->c == '{') {
            /* A body ends the declaration. */
            d->p = d->q + 1;
            scan_group_types(edt, d->tokens, &d->p, d->end, GROUP_BRACES);
            dd_peek(edt, d);
            return;
        }
        d->p = d->q + precode_token_size(d->tokens + d->q);
    }
}

static int is_class_kind(int k) { return k >= QV_VAR_struct && k <= QV_VAR_class; }

static int is_function(QVPP *edt, int rec)
{
    return IS_PARA_STATE(edt, rec, QV_VSTATE_function) ||
           (lk_base(edt, rec) == QV_VAR_func && QV_var_head(edt, rec)->stars == 0 && lk_kind(edt, rec) != QV_VAR_typedef);
}

static int is_function_pointer(QVPP *edt, int rec)
{
    return lk_base(edt, rec) == QV_VAR_func && QV_var_head(edt, rec)->stars > 0;
}

/* The name id as the hash binds it, or 0. */
static int hash_word(QVPP *edt, int id)
{
    return lk_hash_ok(edt, id) ? QV_hashGetKey(edt->qv_hashptr, id) : 0;
}

/* The name's record in the innermost layer (at file scope its binding). */
static int innermost(QVPP *edt, int id, int *varpos)
{
    int vp = id;
    int rec = QV_compile_get_variablename(edt, &vp, QV_SEARCH_LOCAL);
    *varpos = vp;
    return vp == QV_KEYW_hasName_noDef ? 0 : rec;
}

/* The caller's lookup counts as "declared in this scope" only for a record
 * of the innermost layer. */
static int same_scope(QVPP *edt, DECLARE *d)
{
    if (!d->record)
        return 0;
    if (edt->qv_layer <= 0 && edt->DeepPos == 0)
        return 1;
    return find_name_in_current_layer(edt, d->nameId) == d->record;
}

/* ------------------------------------------------------------------------
 * Steps 9 to 12: a new record
 */

/* Members of the anonymous aggregate type just defined clash with the
 * names of the member list. */
static void check_anonymous_member_clashes(QVPP *edt, DECLARE *d, int name)
{
    DECL_SPEC *s = d->spec;
    if (!edt->DeepPos || !is_class_kind(s->baseKind) || name > QV_KEYW_NO_NAME || !lk_record_ok(edt, s->typePos))
        return;
    int cls = s->typePos;
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    if (EXDATlen(edt, cls) <= 0 || end > edt->qv_stable_cnt)
        return;
    int word = s->mode == STMT_MODE_UNION ? QV_VAR_union : s->mode == STMT_MODE_CLASS ? QV_VAR_class : QV_VAR_struct;
    for (int m = first; m + VAR_BLANK_HEAD <= end; m += THIS_ITEM_LEN(edt, m)) {
        if (EXDATlen(edt, m) < 0)
            break;
        int mn = QV_PARA_NAME(edt, m);
        if (mn <= 0)
            continue;
        int clash = find_name_in_current_layer(edt, mn);
        if (clash && clash != m)
            QV_compile_err(2020, edt, mn, word, 0, clash, QV_LINE_ERR);
    }
}

static int bare_destructor_specifiers(unsigned int low, unsigned int high)
{
    unsigned int allowedLow = DSPEC_VIRTUAL | DSPEC_EXPLICIT;
    unsigned int allowedHigh = DSPEC_HI_INLINE;
    return (low & ~allowedLow) == 0 && (high & ~allowedHigh) == 0;
}

int dd_new_record(QVPP *edt, DECLARE *d, int name)
{
    DECL_SPEC *s = d->spec;
    check_anonymous_member_clashes(edt, d, name);
    if (s->mode == STMT_MODE_TYPE_ID && name > 0 && name < QV_KEYW_BASE)
        QV_compile_err(2061, edt, name, 0, NOTE_TYPE_ID_NAME, 0, QV_LINE_ERR);
    if (!d->record) {
        int vp;
        d->overloadLink = name > 0 && name < QV_KEYW_BASE ? innermost(edt, name, &vp) : 0;
        if (name == QV_KEYW_CONSTRUCTOR && edt->DeepPos)
            d->overloadLink = find_name_in_current_layer(edt, name);  /* the constructors chain */
        if (is_class_name_record(edt, d->overloadLink))
            d->overloadLink = 0;    /* a hidden class name overloads nothing */
        if (s->mode == STMT_MODE_IMPORT && (s->specLow & DSPEC_EXTERN)) {
            s->oldVarPos = QV_KEYW_hasName_noDef;
            s->nameId = name;
            s->tableCount = edt->qv_stable_cnt;
            s->hashWord = hash_word(edt, name);
        }
    } else {
        s->oldRecPos = d->record;
        s->oldVarPos = d->varpos;
        s->nameId = name;
        s->tableCount = edt->qv_stable_cnt;
        s->hashWord = hash_word(edt, name);
    }
    if (is_member_class_name(edt, s->className, name) && !(s->specLow & DSPEC_NO_NAME)) {
        if (s->specialMark == QV_KEYW_DESTRUCTOR) {
            if (!bare_destructor_specifiers(s->specLow, s->specHigh))
                QV_compile_err(2531, edt, s->className, NOTE_DESTRUCTOR_TYPE, 0, 0, QV_LINE_ERR);
        } else {
            QV_compile_err(2533, edt, s->className, 0, 0, 0, QV_LINE_ERR);
        }
    }

    /* 10. The record. */
    int rec = 0;
    int ftype = s->typeRecPos;
    if (s->baseKind == QV_VAR_func && lk_record_ok(edt, ftype)) {
        int plain = s->mode == STMT_MODE_PARAMS || (s->specLow & DSPEC_TYPEDEF) || edt->DeepPos ||
                    s->stars > 0 || (s->specHigh & DSPEC_HI_PARENT);
        if (plain) {
            rec = QV_compile_create_variable(edt, name, edt->lineNo, 0, 0);
            if (!rec)
                return 0;
            dd_peek(edt, d);
            if (s->mode == STMT_MODE_FOR_INIT && d->c == ':' && !dd_scope_next(d))
                edt->forvar_parapos = rec;
            write_record_attributes(edt, s, rec);
            if (s->specHigh & DSPEC_HI_PARENT)
                SET_PARA_STATE(edt, rec, QV_VSTATE_elementptr);
        } else {
            const VAR_HEAD *f = QV_var_head(edt, ftype);
            DECL_SPEC fs = *s;
            fs.baseKind = f->baseType;
            fs.typePos = f->structPos;
            fs.stars = f->stars;
            fs.kind = f->stars > 0 ? QV_VAR_address : f->baseType;
            fs.typeRecPos = f->funcRet;
            fs.typeSize = f->size;
            fs.constByte = f->constStars;
            rec = QV_compile_create_variable(edt, name, edt->lineNo, ftype + VAR_HEAD_SIZE, f->exdataLen);
            if (!rec)
                return 0;
            write_record_attributes(edt, &fs, rec);
            f = QV_var_head(edt, ftype);
            QV_var_head(edt, rec)->funcRet = ftype;
            SET_PARA_STATE(edt, rec, QV_VSTATE_function |
                           (f->state & (QV_VSTATE_moreargs | QV_VSTATE_stdcall | QV_VSTATE_fastcall)));
        }
    } else {
        if (name >= QV_KEYW_BASE && name < QV_KEYW_BASE + 1000)
            return 0;
        dd_peek(edt, d);
        if (d->c == '[') {
            unsigned char uu;
            int r = sget_nextchar_fast(edt, d->tokens, d->q + 1, d->end, &uu);
            int savedLine = edt->lineNo;
            if (uu == QV_HEAD_BYTE_VARIABLE) {
                int t = sget_nextchar_fast(edt, d->tokens, r + 5, d->end, &uu);
                if (t < d->end && d->tokens[t] == '<') {
                    int g = d->q + 1;
                    scan_group_types(edt, d->tokens, &g, d->end, GROUP_BRACKETS);
                }
            }
            edt->lineNo = savedLine;
        }
        rec = QV_compile_create_variable(edt, name, edt->lineNo, 0, 0);
        if (!rec)
            return 0;
        if (s->mode == STMT_MODE_FOR_INIT && d->c == ':' && !dd_scope_next(d))
            edt->forvar_parapos = rec;
        if (d->autoPending)
            dd_complete_auto(edt, d);
        else if ((s->specLow & DSPEC_AUTO) && s->mode != DECL_MODE_LAMBDA && d->autoByte == 0 &&
                 d->c != ')' && d->c != '=' && d->c != '(' && !(d->c == ':' && s->mode == STMT_MODE_FOR_INIT))
            QV_compile_err(3531, edt, rec, 0, 0, 0, QV_LINE_ERR);
        write_record_attributes(edt, s, rec);
        if (s->specHigh & DSPEC_HI_PARENT) {
            SET_PARA_STATE(edt, rec, QV_VSTATE_elementptr);
            if (s->memberClassPos)
                QV_var_head(edt, rec)->structParent = s->memberClassPos;
        }
    }
    if (d->templateRecord) {
        QV_VAR_FIELD(edt, rec, VAR_tempFuncpos, int) = d->templateRecord;
        SET_PARA_STATE(edt, rec, QV_VSTATE_func_from_temp);
    }

    /* 11. Class objects. */
    int beingDefined = 0;
    dd_peek(edt, d);
    if (is_class_kind(s->baseKind) && !(s->specLow & DSPEC_TYPEDEF) && s->mode != STMT_MODE_PARAMS &&
        s->mode != STMT_MODE_TYPE_ID && s->stars == 0 && d->c != '(' && lk_record_ok(edt, s->typePos)) {
        int cls = s->typePos;
        if (QV_VAR_FIELD(edt, cls, VAR_FILEpos, int) == QV_CLASS_BEING && !(s->specLow & DSPEC_STATIC)) {
            QV_compile_err(2460, edt, rec, cls, 0, 0, QV_LINE_ERR);
            beingDefined = 1;
            VAR_HEAD *h = QV_var_head(edt, rec);
            h->type = h->baseType = QV_VAR_int;
            h->size = 4;
            h->structPos = 0;
        } else if (QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0) {
            int done = complete_class_type(edt, cls);
            if (lk_record_ok(edt, done))
                cls = done;
            int target = lk_record_ok(edt, QV_var_head(edt, cls)->structPos) ? QV_var_head(edt, cls)->structPos : cls;
            int staticMember = (s->specLow & DSPEC_STATIC) && edt->DeepPos;
            if (QV_VAR_FIELD(edt, target, VAR_EDGEpos, unsigned char) == 0 && !(s->specLow & DSPEC_EXTERN) &&
                !staticMember) {
                int named = d->outClass ? d->record : rec;
                QV_compile_err(2079, edt, named, named, s->baseKind - QV_VAR_struct, target, QV_LINE_ERR);
            } else if (QV_VAR_FIELD(edt, target, VAR_EDGEpos, unsigned char) != 0) {
                QV_var_head(edt, rec)->structPos = target;
                QV_var_head(edt, rec)->size = QV_get_SIZE_pos(edt, target);
            }
        }
    }

    /* 12. Functions and arrays. */
    int resultClass = 0;
    if (d->c == '(' && (s->specHigh & DSPEC_HI_PARENT) && lk_record_ok(edt, rec)) {
        /* A member-pointer result: the record's parent word names the
         * declaring class, so the result's member class goes to the return
         * record word (free for a result that is no function or array). */
        VAR_HEAD *fh = QV_var_head(edt, rec);
        resultClass = s->parentPos;
        s->specHigh &= ~DSPEC_HI_PARENT;
        fh->state &= ~QV_VSTATE_elementptr;
        if (fh->structParent == s->parentPos)
            fh->structParent = edt->DeepPos;
    }
    if (d->c == '(') {
        int kind = d->specialKind;
        if (edt->temp_funcPos && d->outClass && lk_record_ok(edt, edt->temp_funcPos) &&
            QV_Get_STRUCT_parent(edt, edt->temp_funcPos) == d->outClass)
            kind = QV_KEYW_CONSTRUCTOR;
        /* A constructor template's instance text: `void name<args>(...)`
         * under the instance name, with an initializer list allowed. */
        if (edt->templateCnt && edt->temp_constructor && name == edt->temp_constructor)
            kind = QV_KEYW_CONSTRUCTOR;
        unsigned char nc = 0;
        int r = rec;
        dd_advance(edt, d);
        s->resultMemberClass = resultClass;
        int got = compile_function_declarator(edt, d->tokens, &d->p, d->end, &nc, &r, s, name, kind,
                                              d->context, d->frame, d->overloadLink, d->table);
        s->resultMemberClass = 0;
        if (!lk_record_ok(edt, got))
            return got;
        if (resultClass && IS_PARA_STATE(edt, got, QV_VSTATE_function)) {
            keep_member_result(edt, got, resultClass);
        } else if (resultClass && got == rec) {
            /* `int M::*q(init)`: the group was an initialiser, the record
             * stays a pointer to member of the class */
            SET_PARA_STATE(edt, rec, QV_VSTATE_elementptr);
            QV_var_head(edt, rec)->structParent = resultClass;
            s->specHigh |= DSPEC_HI_PARENT;
        }
        check_constructor_parameters(edt, got, s->specialMark);
        if (d->overloadLink && got != d->overloadLink && QV_get_Func_Last_pos(edt, got) == 0)
            QV_set_Func_Last_pos(edt, got, d->overloadLink);
        return got;
    }
    if (d->c == '[') {
        /* Dimensions after the name: in parameter mode the first one decays,
         * in a member list a zero dimension is accepted. */
        QV_VAR_ATTR a;
        dd_spec_attr(s, &a);
        if (beingDefined) {
            /* the object became an int above: so do its elements (an array
             * of the class being defined would contain itself) */
            a.varType = a.varBaseType = QV_VAR_int;
            a.varStructpos = 0;
            a.varBaseSize = 4;
        }
        SKIP_TABLE t;
        memset(&t, 0, sizeof t);
        t.baseKind = SKIP_TABLE_EMPTY;
        t.mode = s->mode;
        t.nameRecord = rec;
        int savedClass = edt->func_class_Parapos;
        if (d->outClass)
            edt->func_class_Parapos = d->outClass;
        dd_advance(edt, d);
        int dp = d->q;
        int r = parse_declarator(edt, d->tokens, &dp, d->end, &a, &t);
        edt->func_class_Parapos = savedClass;
        if (r == DECLARATOR_DERIVED) {
            if (t.count > 0) {
                edt->lineNo = t.line[0];
                d->p = t.resume[0];
            } else {
                d->p = dp;
            }
            DECL_SPEC as = *s;
            dd_attr_spec(&a, &as);
            if (a.varType == QV_VAR_typedef && a.varBaseType == QV_VAR_array && a.varStars == 0)
                as.kind = QV_VAR_array;
            if (s->kind == QV_VAR_typedef || (s->specLow & DSPEC_TYPEDEF))
                as.kind = QV_VAR_typedef;   /* a typedef of the array type */
            *s = as;
            VAR_HEAD *h = QV_var_head(edt, rec);
            h->type = as.kind;
            h->baseType = as.baseKind;
            h->funcRet = as.typeRecPos;
            h->size = as.typeSize;
            h->stars = as.stars;
        } else {
            d->p = dp;
        }
    }
    return rec;
}

int is_class_name_record(QVPP *edt, int rec)
{
    if (!lk_record_ok(edt, rec))
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, rec);
    return h->type == QV_VAR_typedef && (h->structPos == rec || (h->state & QV_VSTATE_func_local_type));
}

/* `struct stat stat;`: an object or function named like a class (or
 * enumeration) of its scope hides the class name and does not redeclare it. */
static int hides_class_name(QVPP *edt, DECLARE *d, int rec)
{
    return !(d->spec->specLow & DSPEC_TYPEDEF) && !dd_scope_next(d) && is_class_name_record(edt, rec);
}

/* ------------------------------------------------------------------------
 * Step 13: the earlier record of the name
 */
static int earlier_record(QVPP *edt, DECLARE *d)
{
    DECL_SPEC *s = d->spec;
    int rec = d->record;
    const VAR_HEAD *h = QV_var_head(edt, rec);
    int sameBase = h->baseType == s->baseKind || (is_class_kind(h->baseType) && is_class_kind(s->baseKind));
    int bothTypedefsOpen = h->type == QV_VAR_typedef && (s->specLow & DSPEC_TYPEDEF) && h->value == -1;
    if (h->type == s->kind && sameBase && !(s->specLow & DSPEC_EXTERN) && !(h->state & QV_VSTATE_extern) &&
        !is_function(edt, rec) && h->baseType != QV_VAR_func && !bothTypedefsOpen) {
        if (IS_PARA_VAR_ARG(edt, rec))
            QV_compile_err(2082, edt, rec, 0, 0, 0, QV_LINE_ERR);
        else
            QV_compile_err(2086, edt, rec, NOTE_REDEFINITION, 0, 0, QV_LINE_ERR);
    }
    for (int k = 0; k < 64 && lk_kind(edt, rec) == QV_VAR_using; k++) {
        int target = GET_PARA_VALUE(edt, rec);
        if (!lk_record_ok(edt, target))
            break;
        rec = target;
    }
    if (s->memberClassPos && s->stars > 0)
        s->kind = QV_VAR_address;
    dd_peek(edt, d);
    h = QV_var_head(edt, rec);
    if (!is_function(edt, rec) && h->type != QV_VAR_template) {
        int note = 0;
        if (d->c == '(')
            note = NOTE_REDEF_PAREN;
        else if (h->type != s->kind ||
                 !(h->baseType == s->baseKind || (is_class_kind(h->baseType) && is_class_kind(s->baseKind))))
            note = NOTE_REDEF_KIND;
        else if (h->baseType == QV_VAR_func && h->funcRet == s->typeRecPos && !(h->state & QV_VSTATE_extern) &&
                 !(s->specLow & DSPEC_EXTERN) && h->stars == 0)
            note = NOTE_REDEF_FUNCTYPE;
        if (note) {
            QV_compile_err(2371, edt, d->reportRecord ? d->reportRecord : rec, note, 0, 0, QV_LINE_ERR);
            return 0;
        }
    }
    if (s->mode == STMT_MODE_PARAMS) {
        int ph = QV_compile_create_variable(edt, QV_KEYW_FORCENAME, edt->lineNo, 0, 0);
        if (ph) {
            QV_var_head(edt, ph)->type = QV_VAR_none;
            QV_var_head(edt, ph)->baseType = QV_VAR_none;
        }
        return ph;
    }
    if (d->c == '(') {
        int name = lk_defining_name(edt, rec);
        int kind = d->specialKind;
        if (name == QV_KEYW_CONSTRUCTOR)
            kind = QV_KEYW_CONSTRUCTOR;
        int target = rec;
        if (s->specHigh & DSPEC_HI_FRIEND) {
            /* Named as a friend record: the name's binding stays with
             * the declarations outside the class. */
            target = QV_compile_create_variable(edt, QV_KEYW_ClassFriend, edt->lineNo, 0, 0);
            if (!target)
                return 0;
            write_record_attributes(edt, s, target);
        }
        unsigned char nc = 0;
        dd_advance(edt, d);
        int got = compile_function_declarator(edt, d->tokens, &d->p, d->end, &nc, &target, s, name, kind,
                                              d->context, d->frame, rec, d->table);
        if (lk_record_ok(edt, got))
            check_constructor_parameters(edt, got, s->specialMark);
        return got;
    }
    return rec;
}

/* ------------------------------------------------------------------------
 * Names the caller could not give
 */

/* Looks a name read here up as the caller would have: the innermost
 * block, and under the namespace path at namespace scope. */
static void look_up_declared_name(QVPP *edt, DECLARE *d, int name)
{
    int vp;
    int rec = innermost(edt, name, &vp);
    d->nameId = name;
    d->record = rec;
    d->varpos = vp;
    int mode = d->spec->mode;
    if ((mode == STMT_MODE_FILE || mode == STMT_MODE_STATEMENT || mode == STMT_MODE_IMPORT) && edt->curNS) {
        int r = rec ? rec : name;
        int v = rec ? vp : QV_KEYW_hasName_noDef;
        if (lookup_in_namespace_path(edt, &v, &r, 0)) {
            if (v == QV_KEYW_hasName_noDef) {
                d->nameId = r;
                d->record = 0;
            } else {
                d->record = r;
            }
            d->varpos = v;
        }
    }
}

void keep_member_result(QVPP *edt, int func, int cls)
{
    VAR_HEAD *h = QV_var_head(edt, func);
    int result = cls;
    if (h->baseType == QV_VAR_array) {
        /* the return word keeps the array type through a hidden typedef
         * record of the whole result */
        result = member_array_result(edt, h->funcRet, h->stars, h->constStars, cls);
        if (result <= 0)
            return;
        h = QV_var_head(edt, func);
    } else if (h->baseType == QV_VAR_func) {
        int type = h->funcRet;
        if (!lk_record_ok(edt, type))
            return;
        QV_VAR_ATTR a;
        QV_compile_parapos_to_pattr(edt, type, &a);
        a.varState = (a.varState & ~QV_VSTATE_function) | QV_VSTATE_elementptr;
        a.varParentpos = cls;
        result = make_derived_type(edt, &a, 0, 0);
        if (result <= 0)
            return;
        h = QV_var_head(edt, func);
    }
    h->state |= QV_VSTATE_elementptr;
    h->funcRet = result;
}

/* Step 3 with the no-name bit: `operator T()`, or a pointer to member. */
static int read_conversion_name(QVPP *edt, DECLARE *d)
{
    DECL_SPEC *s = d->spec;
    dd_peek(edt, d);
    if (dd_scope_next(d) && d->record && lk_kind(edt, d->record) == QV_VAR_typedef &&
        is_class_kind(lk_base(edt, d->record))) {
        unsigned char uu;
        int r = sget_nextchar_fast(edt, d->tokens, d->q + 2, d->end, &uu);
        if (r < d->end && d->tokens[r] == '*') {
            int cls = QV_var_head(edt, d->record)->structPos;
            s->memberClassPos = lk_record_ok(edt, cls) ? cls : d->record;
            s->stars++;
            d->p = r + 1;
            for (;;) {
                dd_advance(edt, d);
                if (d->c != '*')
                    break;
                s->stars++;
                d->p = d->q + 1;
            }
            s->kind = QV_VAR_address;
            s->specHigh |= DSPEC_HI_PARENT;
            s->parentPos = s->memberClassPos;
        }
    }
    dd_peek(edt, d);
    if (d->c != '(') {
        report_token_error(2059, edt, d->tokens, &d->q, d->end, 0, QV_LINE_ERR);
        return 0;
    }
    int name = (s->specHigh & DSPEC_HI_SPECIAL_ID) ? s->specialName
                                                    : edt->KEYW_buf_operator[QV_OPERATOR_force - 1];
    look_up_declared_name(edt, d, name);
    return 1;
}

int declare_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end, int varpos,
                       int *name, unsigned char *next, DECL_SPEC *spec,
                       struct STATEMENT_CONTEXT *context, int *frame, int reportRecord,
                       struct SKIP_TABLE *table)
{
    if (edt == NULL || tokens == NULL || pos == NULL || name == NULL || spec == NULL)
        return 0;
    DECLARE d;
    memset(&d, 0, sizeof d);
    d.tokens = tokens;
    d.end = end;
    d.p = *pos;
    d.varpos = varpos;
    d.spec = spec;
    d.context = context;
    d.frame = frame;
    d.reportRecord = reportRecord;
    d.table = table;
    if (varpos != QV_KEYW_hasName_noDef && varpos != QV_KEYW_noName && lk_record_ok(edt, *name)) {
        d.record = *name;
        d.nameId = QV_PARA_NAME(edt, *name);
    } else {
        d.nameId = *name;
        if (varpos != QV_KEYW_noName)
            d.varpos = QV_KEYW_hasName_noDef;
    }
    if (spec->specialMark == QV_KEYW_DESTRUCTOR || spec->specialMark == QV_KEYW_CONSTRUCTOR)
        d.specialKind = d.nameId == QV_KEYW_CONSTRUCTOR || d.nameId == QV_KEYW_DESTRUCTOR ? d.nameId : 0;
    int tableCount = edt->qv_stable_cnt;
    int result = 0;
    dd_peek(edt, &d);

    /* 1. auto */
    if ((spec->specLow & DSPEC_AUTO) && spec->mode != DECL_MODE_LAMBDA && d.varpos == QV_KEYW_hasName_noDef)
        dd_deduce_auto_at_name(edt, &d);

    /* 2. A function or extern declaration in a block. A caller that took a
     * record of the innermost scope for "not found" (one whose value word
     * is not a position yet, a local, a parameter) is corrected here too:
     * a redeclaration must meet its earlier record. */
    dd_peek(edt, &d);
    if (d.varpos == QV_KEYW_hasName_noDef && d.nameId > 0 && d.nameId < QV_KEYW_BASE &&
        (((spec->specLow & DSPEC_EXTERN) || d.c == '(') ? !edt->DeepPos && edt->qv_layer > 0 : 1)) {
        int vp;
        int rec = innermost(edt, d.nameId, &vp);
        if (rec && !hides_class_name(edt, &d, rec)) {
            d.record = rec;
            d.varpos = vp;
        }
    }

    /* 3. Names given by the caller. */
    if (spec->specHigh & DSPEC_HI_SPECIAL_RECORD) {
        if (lk_record_ok(edt, spec->specialName)) {
            d.record = spec->specialName;
            d.varpos = GET_PARA_VALUE(edt, d.record);
            d.nameId = QV_PARA_NAME(edt, d.record);
        }
        spec->specLow |= DSPEC_NO_NAME;
    } else if (spec->specLow & DSPEC_NO_NAME) {
        if (!read_conversion_name(edt, &d))
            goto done;
    } else if (d.nameId == QV_KEYWORD_operator) {
        unsigned char nc = 0;
        int op = parse_operator_name(edt, tokens, &d.p, end, (spec->specLow & DSPEC_STATIC) != 0, &nc,
                                     OPNAME_DECLARATION);
        if (!op)
            goto done;
        look_up_declared_name(edt, &d, op);
    }

    /* A member operator template's instance text names the function by the
     * instance name, the operator byte and the operator symbol. */
    dd_peek(edt, &d);
    if (d.c == QV_HEAD_operator && d.nameId > 0 && d.nameId < QV_KEYW_BASE) {
        dd_advance(edt, &d);
        int q = d.q + 1;
        unsigned char nc = 0;
        d.p = parse_operator_name(edt, tokens, &q, end, 1, &nc, OPNAME_TOKEN_ONLY) ? q : d.q + 1;
    }

    /* 4. What the declarator parser has read already. */
    if (table && table->count > 0) {
        unsigned char nc;
        skip_recorded_region(edt, tokens, &d.p, end, table, &nc);
    }

    /* 5. `name<...>` */
    dd_peek(edt, &d);
    if (d.c == '<' && !(d.q + 1 < end && (tokens[d.q + 1] == '<' || tokens[d.q + 1] == '='))) {
        dd_advance(edt, &d);
        int friendTemplate = (spec->specHigh & DSPEC_HI_FRIEND) && d.nameId > 0 && d.nameId < QV_KEYW_BASE
                                 ? template_lookup(edt, d.nameId, QV_SEARCH_ALL, 0) : 0;
        if (lk_record_ok(edt, friendTemplate) && lk_kind(edt, friendTemplate) == QV_VAR_template) {
            /* `friend R f<args>(...)` names an instance of a function
             * template declared outside the class: the friend record
             * names the template, which befriends its instances. */
            add_friend_record(edt, d.nameId, friendTemplate, edt->lineNo);
            int r = d.q + 1;
            unsigned char stop = 0;
            QV_compile_skip_source_code(edt, tokens, &r, end, 2, &stop);
            unsigned char c = 0;
            int q = cls_peek(edt, tokens, r, end, &c);
            d.p = c == '(' ? cls_skip_group(edt, tokens, q, end) : r;
            goto done;
        }
        if (!d.record || d.nameId == QV_KEYW_noName) {
            QV_compile_err(2913, edt, QV_KEYW_hasName_noDef, d.nameId, NOTE_NOT_TEMPLATE, 0, QV_LINE_ERR);
            int r = d.q + 1;
            unsigned char stop = 0;
            QV_compile_skip_source_code(edt, tokens, &r, end, 2, &stop);
            d.p = r;
        } else {
            int shortName = 0;
            int r = d.q;
            int inst = get_class_template_instance(edt, tokens, &r, end, d.record, d.nameId, &shortName);
            d.p = r > d.q ? r : d.q + 1;
            if (lk_kind(edt, d.record) == QV_VAR_template)
                d.templateRecord = d.record;
            if (inst > 0) {
                int vp;
                int rec = innermost(edt, inst, &vp);
                d.nameId = inst;
                d.record = rec;
                d.varpos = rec ? vp : QV_KEYW_hasName_noDef;
            }
        }
    }

    /* 6. A parameter list after the name: its class types are defined now. */
    dd_peek(edt, &d);
    if (d.c == '(') {
        if (d.nameId == QV_KEYW_noName) {
            dd_advance(edt, &d);
            int r = d.q + 1;
            scan_group_types(edt, tokens, &r, end, GROUP_PARENS);
            d.p = r;
        } else {
            int savedLine = edt->lineNo;
            int saved = -1, area[NS_VECTOR_WORDS];
            if (d.record)
                enter_declaring_namespace(edt, d.record, &saved, area);
            int r = d.q + 1;
            scan_group_types(edt, tokens, &r, end, GROUP_PARENS);
            leave_declaring_namespace(edt, saved, area);
            spec->specLow &= ~DSPEC_EXTERN;
            edt->lineNo = savedLine;
        }
    }

    /* 7, 8. A qualified name. */
    dd_peek(edt, &d);
    if (dd_scope_next(&d) && d.nameId != QV_KEYW_noName) {
        if (dd_qualified_name(edt, &d, &result))
            goto done;
    }

    /* 13, or 9-12. */
    {
        int declName = d.nameId;
        int takeEarlier = 0;
        if (d.record && same_scope(edt, &d) && !(spec->specHigh & DSPEC_HI_NO_REDECL)) {
            int rec = d.record;
            int okKind = is_function(edt, rec) || is_function_pointer(edt, rec) ||
                         !IS_PARA_STATE(edt, rec, QV_VSTATE_extern);
            int okExtern = !(spec->specLow & DSPEC_EXTERN) || is_function(edt, rec) ||
                           (edt->qv_layer > 0 && d.varpos < 0);
            takeEarlier = okKind && okExtern;
        }
        if (takeEarlier) {
            result = earlier_record(edt, &d);
        } else {
            if (!d.record || !same_scope(edt, &d)) {
                if (d.record && !same_scope(edt, &d))
                    d.record = 0;
            }
            result = dd_new_record(edt, &d, declName);
            if (lk_record_ok(edt, result) && !(spec->specHigh & DSPEC_HI_NO_REDECL) &&
                !IS_PARA_STATE(edt, result, QV_VSTATE_function) &&
                (spec->oldRecPos || spec->mode == STMT_MODE_IMPORT)) {
                dd_peek(edt, &d);
                int r = check_redeclaration(edt, spec, d.c, result);
                if (r < 0 && lk_record_ok(edt, -r))
                    result = -r;
            }
        }
    }

    /* 14. A constructor or destructor name that did not become a function
     * leaves the table with all the declaration made, the classes its
     * parameter list defined and the rows of their bodies too (the text is
     * read again). */
    if (lk_record_ok(edt, result) && (d.nameId == QV_KEYW_CONSTRUCTOR || d.nameId == QV_KEYW_DESTRUCTOR) &&
        !IS_PARA_STATE(edt, result, QV_VSTATE_function) && result >= tableCount) {
        edt->qv_stable_cnt = tableCount;
        forget_function_rows_from(edt, tableCount);
        forget_forward_classes_from(edt, tableCount);
        result = 0;
    }

done:
    dd_advance(edt, &d);
    *pos = d.p;
    if (next)
        *next = (unsigned char)d.c;
    if (lk_record_ok(edt, result))
        *name = result;
    else if (d.nameId)
        *name = d.nameId;
    return lk_record_ok(edt, result) ? result : 0;
}
