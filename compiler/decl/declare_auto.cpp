/* declare_auto.cpp - `auto` in a declarator: the type is taken from the
 * initialiser (or, in a range `for`, from the range).
 *
 * The initialiser is evaluated once for its type only, silently, when the
 * declarator's name has been read. Functions, function types, arrays and
 * ranges are decided at once; any other value waits until the record
 * exists. A declared pointer level the value cannot give is C3535; a value
 * that is not an lvalue binds an `auto &` as an rvalue reference.
 */
#include <string.h>
#include "compiler/decl/declare_state.h"

static int is_class_kind(int k) { return k >= QV_VAR_struct && k <= QV_VAR_class; }

static int class_alignment(QVPP *edt, int cls)
{
    return lk_record_ok(edt, cls) ? QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) : 0;
}

/* A member pointer's class goes with its type. */
static void take_member_class(DECL_SPEC *s, const QV_VAR_ATTR *a)
{
    if ((a->varState & QV_VSTATE_elementptr) && a->varParentpos > 0 && s->stars > 0) {
        s->specHigh |= DSPEC_HI_PARENT;
        s->parentPos = a->varParentpos;
    }
}

/* The declaration record takes the type of attribute a at level pointer levels. */
static void take_type(QVPP *edt, DECL_SPEC *s, const QV_VAR_ATTR *a, int level)
{
    s->baseKind = a->varBaseType;
    s->typePos = a->varStructpos;
    s->typeSize = a->varBaseSize;
    s->constByte = a->varConst;
    s->typeRecPos = a->varBaseType == QV_VAR_func || a->varBaseType == QV_VAR_array ? a->varArypos : 0;
    s->stars = (unsigned char)(level < 0 ? 0 : level > 255 ? 255 : level);
    s->kind = s->stars > 0 ? QV_VAR_address : a->varBaseType;
    s->classAlign = (unsigned char)(is_class_kind(a->varBaseType) ? class_alignment(edt, a->varStructpos) : 0);
    take_member_class(s, a);
}

/* The result type of the member function nameId of the class value v,
 * called without arguments; 0 when there is none. */
static int member_result(QVPP *edt, const QV_VAR_ATTR *v, int nameId, QV_VAR_ATTR *out)
{
    int cls = v->varStructpos;
    if (!lk_record_ok(edt, cls) || nameId <= 0)
        return 0;
    if (QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0) {
        int done = complete_class_type(edt, cls);
        if (lk_record_ok(edt, done))
            cls = done;
    }
    int where = cls;
    int chain = find_class_member(edt, &where, nameId, 1, 0);
    if (!lk_record_ok(edt, chain))
        return 0;
    int cost = 0, taken = 0;
    QV_VAR_ATTR object = *v;
    int fn = resolve_overload(edt, NULL, NULL, 0, chain, 0, OVL_MODE_SILENT, &cost, &object, &taken, NULL, 0);
    if (!lk_record_ok(edt, fn))
        return 0;
    QV_compile_parapos_to_pattr(edt, fn, out);
    return 1;
}

static int is_object_or_enum(const QV_VAR_ATTR *a)
{
    int level = a->varStars - ((a->varState & QV_VSTATE_refvar) && a->varStars == 1 ? 1 : 0);
    if (level != 0 || a->varBaseType == QV_VAR_func)
        return 0;
    return is_class_kind(a->varBaseType) ||
           (a->varBaseType <= QV_VAR_uint64 && a->varStructpos > 0 && a->varType <= QV_VAR_typedef);
}

static void deduce_range(QVPP *edt, DECLARE *d, QV_VAR_ATTR *v)
{
    DECL_SPEC *s = d->spec;
    int ref = (s->specLow & (DSPEC_REF | DSPEC_RVREF)) != 0;
    QV_VAR_ATTR t = *v;
    int level = t.varStars;
    if (is_class_kind(t.varBaseType) && (t.varStars == 0 || ((t.varState & QV_VSTATE_refvar) && t.varStars == 1))) {
        QV_VAR_ATTR r;
        if (member_result(edt, &t, edt->CC_KEYW_begin, &r)) {
            t = r;
            if (is_object_or_enum(&r)) {
                QV_VAR_ATTR star;
                if (member_result(edt, &r, edt->KEYW_buf_operator[QV_OPERATOR_star - 1], &star))
                    t = star;
            }
        }
        level = t.varStars;
    } else if ((t.varType == QV_VAR_array || t.varBaseType == QV_VAR_array) && t.varStars == 0 &&
               lk_record_ok(edt, t.varArypos)) {
        QV_VAR_ATTR e;
        make_subarray_type(edt, &t, t.varArypos, &e, 1);
        t = e;
        level = t.varStars + 1;
    }
    if (!ref && level > 0)
        level--;
    if (level < s->stars)
        QV_compile_err(3535, edt, 0, 0, 0, 0, QV_LINE_ERR);
    take_type(edt, s, &t, level > s->stars ? level : s->stars);
}

void dd_deduce_auto_at_name(QVPP *edt, DECLARE *d)
{
    DECL_SPEC *s = d->spec;
    dd_peek(edt, d);
    int range = d->c == ':' && !dd_scope_next(d) && s->mode == STMT_MODE_FOR_INIT;
    if (!(d->c == '=' || d->c == '(' || range))
        return;
    int savedWarn = edt->nowr_warn, savedLine = edt->lineNo, savedErr = edt->lineErr;
    int savedText = edt->qv_Errlen;
    edt->nowr_warn = 2;
    QV_VAR_ATTR v;
    memset(&v, 0, sizeof v);
    int q = d->q + 1;
    int kind = QV_compile_get_const_var(edt, d->tokens, &q, d->end, &v, 0);
    edt->nowr_warn = savedWarn;
    edt->lineNo = savedLine;
    /* A lambda reports its capture list once, at its first reading, even
     * here: what was written stays counted. */
    if (edt->qv_Errlen == savedText)
        edt->lineErr = savedErr;
    d->autoValue = v;
    d->autoKind = kind;
    d->autoByte = d->c;
    if (kind == QV_EXPIS_noval)
        return;
    if (range) {
        deduce_range(edt, d, &v);
        return;
    }
    int ref = (s->specLow & (DSPEC_REF | DSPEC_RVREF)) != 0;
    int fn = v.varParapos;
    /* (A function's value, `f` or `&f`, has the pointer levels of its
     * result.) */
    if (lk_record_ok(edt, fn) && IS_PARA_STATE(edt, fn, QV_VSTATE_function) &&
        (v.varStars == 0 || (v.varState & (QV_VSTATE_lamb_func | QV_VSTATE_function))) &&
        lk_kind(edt, fn) != QV_VAR_typedef) {
        int lambda = (v.varState & QV_VSTATE_lamb_func) != 0;
        if (QV_get_Func_Last_pos(edt, fn) != 0 && !lambda) {
            QV_compile_err(3535, edt, fn, 0, 0, 0, QV_LINE_ERR);
            return;
        }
        QV_VAR_ATTR f;
        QV_compile_parapos_to_pattr(edt, fn, &f);
        f.varState |= QV_VSTATE_function;
        int rec = make_derived_type(edt, &f, 0, 0);
        if (!rec)
            return;
        if (lambda) {
            SET_PARA_STATE(edt, rec, QV_VSTATE_lamb_func);
            QV_set_Func_Last_pos(edt, rec, fn);
        }
        s->kind = QV_VAR_address;
        s->baseKind = QV_VAR_func;
        /* A lambda is an object: `auto &r = [..]..` refers to one. */
        s->stars = (unsigned char)(lambda && ref ? 2 : 1);
        s->typeRecPos = rec;
        s->typePos = 0;
        s->typeSize = QV_get_SIZE_pos(edt, rec);
        if (v.varfStars == 2 && !lambda) {
            /* `&C::f`: a pointer to a member function of C */
            s->specHigh |= DSPEC_HI_PARENT;
            s->parentPos = QV_Get_STRUCT_parent(edt, fn);
        }
        return;
    }
    if (v.varBaseType == QV_VAR_func) {
        s->kind = QV_VAR_address;
        s->baseKind = QV_VAR_func;
        /* `auto &r = fp`: a reference to the pointer, one level more. */
        s->stars = (unsigned char)((v.varStars > 0 ? v.varStars : 1) + (ref ? 1 : 0));
        s->typeRecPos = v.varArypos;
        s->typePos = 0;
        s->typeSize = v.varBaseSize;
        take_member_class(s, &v);
        return;
    }
    if ((v.varType == QV_VAR_array || v.varBaseType == QV_VAR_array) && lk_record_ok(edt, v.varArypos)) {
        if (ref) {
            take_type(edt, s, &v, s->stars > v.varStars ? s->stars : v.varStars);
            if (v.varStars == 0)
                s->kind = QV_VAR_array;
            return;
        }
        if (v.varStars == 0) {
            QV_VAR_ATTR e;
            make_subarray_type(edt, &v, v.varArypos, &e, 1);
            int level = e.varStars + 1;
            if (level < s->stars)
                QV_compile_err(3535, edt, 0, 0, 0, 0, QV_LINE_ERR);
            take_type(edt, s, &e, level > s->stars ? level : s->stars);
            return;
        }
        take_type(edt, s, &v, v.varStars > s->stars ? v.varStars : s->stars);
        return;
    }
    d->autoPending = 1;
}

void dd_complete_auto(QVPP *edt, DECLARE *d)
{
    DECL_SPEC *s = d->spec;
    d->autoPending = 0;
    if (d->autoByte != '=' && d->autoByte != '(')
        return;
    QV_VAR_ATTR *v = &d->autoValue;
    int ref = (s->specLow & (DSPEC_REF | DSPEC_RVREF)) != 0;
    int declared = s->stars;
    int remaining = declared - (ref ? 1 : 0);
    if (remaining < 0)
        remaining = 0;
    if (ref && d->autoKind != QV_EXPIS_addr && (s->specLow & DSPEC_REF)) {
        s->specLow &= ~DSPEC_REF;
        s->specLow |= DSPEC_RVREF;
    }
    int level = declared;
    if (v->varStars > remaining)
        level += v->varStars - remaining;
    else if (v->varStars < remaining)
        QV_compile_err(3535, edt, 0, 0, 0, 0, QV_LINE_ERR);
    take_type(edt, s, v, level);
    if (v->varType == QV_VAR_template)
        s->kind = s->baseKind = QV_VAR_void;
}
