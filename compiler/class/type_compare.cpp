/* type_compare.cpp - whether two declarations of a name agree: the
 * redeclaration check of the declaration compiler, the comparisons of
 * parameter records, attributes, function types and signatures, and the
 * merge of default arguments between two declarations of one function.
 *
 * Every comparison works on a TYPE_VIEW taken from a record or from an
 * attribute, so records and attributes are compared by one rule: pointer
 * levels (and with levels the const bytes), the state bits of a mask, the
 * kind with struct, union and class counting as one and classes compared by
 * identity (the VAR_STRUCTpos of the record a class field points to), an
 * enumeration only against the same enumeration, arrays and functions by
 * their type records, and the special marks of bool, wchar_t, null pointer
 * and invalid exactly.
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

// Decides whether two declarations agree and which symbol record a redeclared name goes on with.
// Records and attributes are copied into views, one routine judges each pair of views, and the
// list and signature comparisons apply it to return types and to parameters walked in step. The
// type, list and signature comparisons return 0 for agreement and a nonzero value for a
// difference. The redeclaration check compares types while both records are still in the symbol
// table; only afterwards may it cut the new record off and set the name's hash entry, so that
// order must stay.
enum {
    LOC_DEFAULT_AGAIN = 1990,
    LOC_REDECLARE_TYPE = 1991,
    LOC_REDECLARE_PARAMS = 1992,
    LOC_TYPE_MODIFIERS = 1993
};

// A copy by value of the fields that take part in a comparison. Which of the last three count
// depends on the rest: cls and typeRecord are read according to baseKind, memberClass only when
// the state has QV_VSTATE_elementptr.
typedef struct TYPE_VIEW {
    int kind;
    int baseKind;
    int stars;
    int constByte;
    unsigned int state;
    int cls;            /* class field: record, or a special mark */
    int typeRecord;     /* array or function record */
    int memberClass;    /* class of a pointer to member */
} TYPE_VIEW;

static void view_of_record(QVPP *edt, int rec, TYPE_VIEW *v)
{
    VAR_HEAD *h = QV_var_head(edt, rec);
    v->kind = h->type;
    v->baseKind = h->baseType;
    v->stars = h->stars;
    v->constByte = h->constStars;
    v->state = h->state;
    v->cls = h->structPos;
    v->typeRecord = h->funcRet;
    v->memberClass = h->structParent;
}

static void view_of_attr(const QV_VAR_ATTR *a, TYPE_VIEW *v)
{
    v->kind = a->varType;
    v->baseKind = a->varBaseType;
    v->stars = a->varStars;
    v->constByte = a->varConst;
    v->state = a->varState;
    v->cls = a->varStructpos;
    v->typeRecord = a->varFuncpos;
    v->memberClass = a->varParentpos;
}

// The marks are the values -1 to -4, so 0 (no class record) and -5 are not marks.
static int is_special_mark(int cls) { return cls <= -1 && cls >= -4; }

/* The identity of a class field: the VAR_STRUCTpos of the record it names. */
static int class_identity(QVPP *edt, int cls)
{
    // Marks and other values that are no readable record stand for themselves, so two equal marks
    // still compare equal.
    if (!cls_record_ok(edt, cls))
        return cls;
    // Two records of one class share this position, which lets a forward declaration and the
    // definition match although their own positions differ. Without a positive position the record
    // itself is the identity.
    int id = cls_struct(edt, cls);
    return id > 0 ? id : cls;
}

// An enumeration has an integer base kind, so only a readable record in cls tells it from a plain
// integer. A mark such as -1 fails the cls > 0 test, which keeps marked types out.
static int is_enumeration(QVPP *edt, const TYPE_VIEW *v)
{
    return v->baseKind <= QV_VAR_uint64 && v->cls > 0 && v->kind <= QV_VAR_typedef &&
           cls_record_ok(edt, v->cls);
}

/* 1 when the two views differ under the state mask. */
static int views_differ(QVPP *edt, const TYPE_VIEW *a, const TYPE_VIEW *b, unsigned int mask)
{
    // The const byte counts only when at least one side has pointer levels. With stars 0 on both
    // sides a differing constByte is passed over here, so it does not separate a parameter int
    // from a const int; compare_declared_types adds that test itself.
    if ((a->stars || b->stars) && (a->stars != b->stars || a->constByte != b->constByte))
        return 1;
    if ((a->state & mask) != (b->state & mask))
        return 1;
    // One class kind on either side is enough to enter, so a class against an integer is rejected
    // here and never reaches the integer rules below.
    if (cls_is_class_kind(a->baseKind) || cls_is_class_kind(b->baseKind)) {
        if (!cls_is_class_kind(a->baseKind) || !cls_is_class_kind(b->baseKind))
            return 1;
        if (class_identity(edt, a->cls) != class_identity(edt, b->cls))
            return 1;
    } else {
        if (a->baseKind != b->baseKind)
            return 1;
        // An enumeration and a plain integer with the same baseKind differ at this point, before
        // any identity is looked up.
        int ea = is_enumeration(edt, a), eb = is_enumeration(edt, b);
        if (ea != eb)
            return 1;
        if (ea && class_identity(edt, a->cls) != class_identity(edt, b->cls))
            return 1;
        // Function and array types are compared by record position, not by content: two separate
        // records differ even if they describe the same type.
        if ((a->baseKind == QV_VAR_func || a->baseKind == QV_VAR_array) &&
            a->typeRecord != b->typeRecord)
            return 1;
        // One mark is enough to demand equality: cls -2 against 0 differs although the base kinds
        // agree. Enumerations are left out because their cls was already compared by identity.
        if (!ea && (is_special_mark(a->cls) || is_special_mark(b->cls)) && a->cls != b->cls)
            return 1;
    }
    if ((a->state & QV_VSTATE_elementptr) && a->memberClass != b->memberClass)
        return 1;
    return 0;
}

// Returns 0 when the types agree. State bits outside QV_PARAM_COMPARE_MASK, names and default
// arguments play no part. The positions are not checked here, so callers must pass readable
// records.
int compare_param_types(QVPP *edt, int paramA, int paramB)
{
    TYPE_VIEW a, b;
    view_of_record(edt, paramA, &a);
    view_of_record(edt, paramB, &b);
    return views_differ(edt, &a, &b, QV_PARAM_COMPARE_MASK);
}

int compare_attr_types(QVPP *edt, QV_VAR_ATTR *a, QV_VAR_ATTR *b)
{
    TYPE_VIEW va, vb;
    view_of_attr(a, &va);
    view_of_attr(b, &vb);
    return views_differ(edt, &va, &vb, QV_PARAM_COMPARE_MASK);
}

/* The view of an attribute when there is one, else of a record; 0 when
 * neither is readable. */
static int declared_view(QVPP *edt, const QV_VAR_ATTR *attr, int record, TYPE_VIEW *v)
{
    if (attr)
        view_of_attr(attr, v);
    else if (cls_record_ok(edt, record))
        view_of_record(edt, record, v);
    else
        return 0;
    return 1;
}

// Each side is taken from its attribute if given, otherwise from its record, so a record can be
// compared with an attribute. A side with neither counts as different.
int compare_declared_types(QVPP *edt, int recordA, int recordB, QV_VAR_ATTR *attrA,
                           QV_VAR_ATTR *attrB, int convContext)
{
    (void)convContext;
    TYPE_VIEW a, b;
    if (!declared_view(edt, attrA, recordA, &a) || !declared_view(edt, attrB, recordB, &b))
        return 1;
    /* The declared type includes the const byte even without levels. */
    if (a.constByte != b.constByte)
        return 1;
    return views_differ(edt, &a, &b, QV_PARAM_COMPARE_MASK);
}

// Differs from compare_param_types in the state mask and in checking both records first; an
// unreadable one counts as a difference. Parameters are not compared.
int compare_function_types(QVPP *edt, int recordA, int recordB)
{
    if (!cls_record_ok(edt, recordA) || !cls_record_ok(edt, recordB))
        return 1;
    TYPE_VIEW a, b;
    view_of_record(edt, recordA, &a);
    view_of_record(edt, recordB, &b);
    return views_differ(edt, &a, &b, QV_FUNCTYPE_COMPARE_MASK);
}

/* Walks the parameter records of a list: the next record, or 0 at its end. */
static int next_param(QVPP *edt, int p, int end)
{
    if (p <= 0)
        return 0;
    // Records follow one another without gaps, and end is the first position behind the list. With
    // 56-byte records at 1000 and 1056 and end 1112, 1000 gives 1056, and 1056 gives 1112, which
    // is not below end, so 0.
    int next = p + THIS_ITEM_LEN(edt, p);
    return next < end ? next : 0;
}

// Returns 0 when the list of length bytes at firstParam matches the parameters stored behind
// funcRecord's head, else 1. With merge set, a match also carries defaults and sizes from the new
// list into funcRecord's own parameters; the new list is not written to.
int compare_parameter_lists(QVPP *edt, int funcRecord, int firstParam, int length, int merge)
{
    if (!cls_record_ok(edt, funcRecord))
        return 1;
    // Lengths are in bytes of records, not parameter counts. Unequal lengths settle the matter
    // without a walk, and two empty lists match before a position past the head is read as a
    // record.
    int oldLen = EXDATlen(edt, funcRecord);
    if (oldLen != length)
        return 1;
    if (length == 0)
        return 0;
    int oldFirst = funcRecord + VAR_HEAD_SIZE;
    int oldEnd = oldFirst + oldLen;
    int newEnd = firstParam + length;
    int counted = 0;
    int o = oldFirst, n = firstParam;
    while (o && n) {
        if (compare_param_types(edt, o, n))
            return 1;
        // This pass only notes that there is something to carry over. Writing waits until every
        // pair has matched, so a mismatch at a later parameter leaves the old record unchanged.
        if (merge && (QV_get_default_pos(edt, n) != 0 ||
                      (QV_get_SIZE_pos(edt, n) && !QV_get_SIZE_pos(edt, o))))
            counted++;
        int no = next_param(edt, o, oldEnd), nn = next_param(edt, n, newEnd);
        if ((no == 0) != (nn == 0))
            return 1;
        o = no;
        n = nn;
    }
    if (!merge || !counted)
        return 0;
    // For functions with the template bit and for typedef records, a repeated default is replaced
    // without a diagnostic.
    int templated = IS_PARA_STATE(edt, funcRecord, QV_VSTATE_func_from_temp) ||
                    cls_kind(edt, funcRecord) == QV_VAR_typedef;
    int index = 1;
    for (o = oldFirst, n = firstParam; o && n;
         o = next_param(edt, o, oldEnd), n = next_param(edt, n, newEnd), index++) {
        // Size and value move together, and only into a parameter that has no size yet, so an
        // existing size is never overwritten.
        if (!QV_get_SIZE_pos(edt, o) && QV_get_SIZE_pos(edt, n)) {
            QV_set_SIZE_pos(edt, o, QV_get_SIZE_pos(edt, n));
            QV_VAR_FIELD(edt, o, VAR_VALUEpos, int) = QV_VAR_FIELD(edt, n, VAR_VALUEpos, int);
        }
        // A repeated default is reported with its 1-based place, yet still replaces the old one.
        // For f(int, int = 1) followed by f(int, int = 2), error 2573 carries index 2 and the
        // record ends up with the second default.
        int def = QV_get_default_pos(edt, n);
        if (def) {
            if (QV_get_default_pos(edt, o) && !templated)
                QV_compile_err(2573, edt, funcRecord, 0, index, LOC_DEFAULT_AGAIN,
                               QV_get_LINEpos(edt, n));
            QV_set_default_pos(edt, o, def);
        }
    }
    return 0;
}

// Returns 0 for the same signature, 1 when the declared types differ or a record is unreadable,
// and 2 when the parameters differ. Nothing is reported or merged.
int match_function_signature(QVPP *edt, int funcA, int funcB)
{
    if (!cls_record_ok(edt, funcA) || !cls_record_ok(edt, funcB))
        return 1;
    if (compare_declared_types(edt, funcA, funcB, NULL, NULL, 0))
        return 1;
    int aFirst = funcA + VAR_HEAD_SIZE, aEnd = aFirst + EXDATlen(edt, funcA);
    int bFirst = funcB + VAR_HEAD_SIZE, bEnd = bFirst + EXDATlen(edt, funcB);
    // An empty list must start as 0, because the position behind the head then belongs to whatever
    // follows the function record.
    int a = aFirst < aEnd ? aFirst : 0;
    int b = bFirst < bEnd ? bFirst : 0;
    while (a && b) {
        if (compare_param_types(edt, a, b))
            return 2;
        a = next_param(edt, a, aEnd);
        b = next_param(edt, b, bEnd);
    }
    /* Lists of different length never have the same signature. */
    return a || b ? 2 : 0;
}

/* Base-class test of a covariant return: the bases are not laid out by
 * this compiler yet, so only the same class is related. */
static int is_base_or_same(QVPP *edt, int base, int derived)
{
    if (class_identity(edt, base) == class_identity(edt, derived))
        return 1;
    // The argument order turns round here: has_base_path takes the derived class first, then the
    // base.
    return has_base_path(edt, class_identity(edt, derived), class_identity(edt, base), NULL);
}

// Returns 0 or the SIG_ reason of the first difference found; later checks are skipped once a
// reason is set. funcA is the base side: its return class must be the same as, or a base of,
// funcB's.
int compare_function_signatures(QVPP *edt, int funcA, int funcB, int report)
{
    if (!cls_record_ok(edt, funcA) || !cls_record_ok(edt, funcB))
        return SIG_RETURN_DIFFERS;
    TYPE_VIEW a, b;
    view_of_record(edt, funcA, &a);
    view_of_record(edt, funcB, &b);
    int reason = 0;
    // Struct, union and class are folded into one kind, so declaring a return class once as struct
    // and once as class is no difference.
    int ka = cls_is_class_kind(a.kind) ? QV_VAR_struct : a.kind;
    int kb = cls_is_class_kind(b.kind) ? QV_VAR_struct : b.kind;
    int ba = cls_is_class_kind(a.baseKind) ? QV_VAR_struct : a.baseKind;
    int bb = cls_is_class_kind(b.baseKind) ? QV_VAR_struct : b.baseKind;
    int ia = class_identity(edt, a.cls), ib = class_identity(edt, b.cls);
    if (ka != kb || ba != bb || ia != ib || a.stars != b.stars) {
        int ca = cls_is_class_kind(a.baseKind) ? cls_class_of(edt, a.cls) : 0;
        int cb = cls_is_class_kind(b.baseKind) ? cls_class_of(edt, b.cls) : 0;
        int completeA = ca && QV_VAR_FIELD(edt, ca, VAR_BITpos, unsigned char) != 0;
        int completeB = cb && QV_VAR_FIELD(edt, cb, VAR_BITpos, unsigned char) != 0;
        // Covariance can be judged only when both classes are complete; a return type that is no
        // class also comes here and fails, since ca or cb is 0. When either class is still
        // incomplete, the names are compared instead.
        if (!ca || !cb || (completeA && completeB)) {
            int refA = (a.state & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
            int refB = (b.state & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
            // Both returns need exactly one pointer level and must agree on being a reference or
            // not. Base* in funcA with Derived* in funcB passes; Base** with Derived** does not.
            int covariant = ca && cb && a.stars == 1 && b.stars == 1 && refA == refB &&
                            is_base_or_same(edt, ca, cb);
            if (!covariant)
                reason = SIG_RETURN_DIFFERS;
        } else if (QV_PARA_NAME(edt, ca) != QV_PARA_NAME(edt, cb)) {
            reason = SIG_INCOMPLETE_NAMES;
        }
    }
    if (!reason && compare_parameter_lists(edt, funcA, funcB + VAR_HEAD_SIZE, EXDATlen(edt, funcB), 0))
        reason = SIG_PARAMS_DIFFER;
    // Equal base kinds were established above, so b also returns a function type here and both
    // typeRecord fields are meaningful.
    if (!reason && a.baseKind == QV_VAR_func && a.kind != QV_VAR_typedef &&
        compare_function_types(edt, a.typeRecord, b.typeRecord))
        reason = SIG_FUNCTYPE_DIFFERS;
    if (!reason && (is_enumeration(edt, &a) || is_enumeration(edt, &b)) && a.cls != b.cls &&
        class_identity(edt, a.cls) != class_identity(edt, b.cls))
        reason = SIG_ENUM_DIFFERS;
    if (reason && report) {
        QV_VAR_ATTR ta, tb;
        // The attributes are cleared before the conversion fills them, and they live on this stack
        // frame, so their addresses are valid only during the diagnostic call.
        memset(&ta, 0, sizeof ta);
        memset(&tb, 0, sizeof tb);
        QV_compile_parapos_to_pattr(edt, funcA, &ta);
        QV_compile_parapos_to_pattr(edt, funcB, &tb);
        QV_compile_err(2440, edt, (intptr_t)&tb, (intptr_t)&ta, funcB, reason, QV_LINE_ERR);
    }
    return reason;
}

/* ------------------------------------------------------------------------
 * Redeclarations
 */
static int is_function_like(QVPP *edt, int rec)
{
    return cls_base_kind(edt, rec) == QV_VAR_func || cls_is_function(edt, rec);
}

// Reports disagreement and returns nothing, so callers cannot tell the outcome. On the function
// path at most one diagnostic is given, as each failed test ends the check.
void check_redeclaration_type(QVPP *edt, int oldRecord, int newRecord)
{
    if (!cls_record_ok(edt, oldRecord) || !cls_record_ok(edt, newRecord))
        return;
    if (is_function_like(edt, oldRecord) && is_function_like(edt, newRecord)) {
        int oldFunc = cls_is_function(edt, oldRecord), newFunc = cls_is_function(edt, newRecord);
        // A function and a variable whose base kind is a function type both count as
        // function-like, but one cannot redeclare the other.
        if (oldFunc != newFunc) {
            QV_compile_err(2373, edt, newRecord, oldRecord, LOC_TYPE_MODIFIERS, 0, QV_LINE_ERR);
            return;
        }
        // For variables of function type, the return type and parameters sit in the function
        // record they refer to. If that cannot be read, the variable's own record is compared.
        int a = oldFunc ? oldRecord : QV_get_FunctionPos(edt, oldRecord);
        int b = newFunc ? newRecord : QV_get_FunctionPos(edt, newRecord);
        if (!cls_record_ok(edt, a)) a = oldRecord;
        if (!cls_record_ok(edt, b)) b = newRecord;
        if (compare_declared_types(edt, a, b, NULL, NULL, 0)) {
            QV_VAR_ATTR ta, tb;
            memset(&ta, 0, sizeof ta);
            memset(&tb, 0, sizeof tb);
            QV_compile_parapos_to_pattr(edt, a, &ta);
            QV_compile_parapos_to_pattr(edt, b, &tb);
            QV_compile_err(2440, edt, (intptr_t)&tb, (intptr_t)&ta, newRecord, LOC_REDECLARE_TYPE,
                           QV_LINE_ERR);
            return;
        }
        if (compare_parameter_lists(edt, a, b + VAR_HEAD_SIZE, EXDATlen(edt, b), 0))
            QV_compile_err(4029, edt, 0, newRecord, 0, LOC_REDECLARE_PARAMS, QV_LINE_ERR);
        return;
    }
    check_indirection_levels(edt, oldRecord, newRecord, edt->lineNo);
}

// The result tells the caller which record to go on with: newRecord itself, the negated position
// of the earlier record, or 0 for an import declaration that is dropped. With old at 5000, -5000
// means continue with 5000.
int check_redeclaration(QVPP *edt, DECL_SPEC *spec, int nextChar, int newRecord)
{
    if (!spec)
        return newRecord;
    int isExtern = (spec->specLow & DSPEC_EXTERN) != 0;
    int old = spec->oldRecPos;
    int ordinary = cls_is_plain_name(spec->nameId);
    int dropNew = 0;
    int result = newRecord;
    if (ordinary && cls_record_ok(edt, old) && old != newRecord) {
        check_redeclaration_type(edt, old, newRecord);
        if (!isExtern) {
            // Only a declaration without extern in a nonzero layer is an error; at layer 0 a
            // repeated declaration joins the earlier record below.
            if (edt->qv_layer != 0)
                QV_compile_err(2086, edt, old, 2, 0, 0, QV_LINE_ERR);
            CLS_PARA_STATE(edt, old, QV_VSTATE_localextern | QV_VSTATE_extern);
            // The earlier record takes over the current file and line, since this declaration is
            // not extern.
            QV_VAR_FIELD(edt, old, VAR_FILEpos, unsigned int) =
                QV_make_posword(edt->qv_headCurrentNo, edt->lineNo);
        } else {
            unsigned int value = (unsigned int)GET_PARA_VALUE(edt, old);
            // An extern declaration with an initializer goes on with the earlier record in any
            // layer.
            if (nextChar == '=' || (value >= 0xC0000000u && value <= 0xDFFFFFFFu))
                result = -old;
        }
        if (edt->qv_layer == 0 || GET_PARA_VALUE(edt, old) < 0)
            result = -old;
        /* The declaration goes on with the earlier record: the new one leaves
         * the table. */
        dropNew = result < 0;
    } else if (isExtern && spec->mode == STMT_MODE_IMPORT &&
               (unsigned int)spec->oldVarPos == QV_KEYW_hasName_noDef) {
        dropNew = 1;
        result = 0;
    }
    // The cut removes everything from tableCount upward, so it is made only when newRecord lies in
    // that part.
    if (dropNew && cls_record_ok(edt, newRecord) && spec->tableCount > 0 &&
        spec->tableCount <= newRecord) {
        edt->qv_stable_cnt = spec->tableCount;
        // Without this the name's hash entry could still lead to the record just cut off. The id
        // is checked against the used size before it serves as a key.
        if (cls_is_plain_name(spec->nameId) && edt->qv_hashptr &&
            spec->nameId < edt->qv_hashptr->used)
            QV_hashSetKey(edt->qv_hashptr, spec->nameId, spec->hashWord);
    }
    return result;
}
