/* lookup_names.cpp - unqualified names: QV_compile_get_variablename and the
 * member searches it is built from.
 *
 * The symbol table is walked backwards from its end. A name word of -1 is a
 * scope-layer separator; any other name word ends a record whose length
 * word precedes it, so the walk steps from a name word to the record start
 * and on to the name word before it. The innermost layer wins, then (when
 * the layers of the function are passed) the class of the member function
 * and its enclosing classes, the bases of the class being defined, the
 * enclosing namespaces, file scope (the hash entry's record word) and the
 * using-directives. The first match is taken; nothing checks ambiguity.
 *
 * The trap: a lookup that starts inside a template instantiation must not
 * see the layers of the function that started it (temp_layer), except
 * records marked 0x20 and records still being defined.
 */
#include "compiler/expr/lookup_util.h"
#include "compiler/front.h"

#define LK_MAX_DEPTH 64         /* nesting of anonymous aggregates and bases */
#define LK_NESTED_LOOKUPS 16    /* full lookups started from a class being defined */

typedef struct VARLOOKUP {
    int name;                   /* N */
    int kind;                   /* QV_SEARCH_* */
    int funcClass;              /* K0: class of the member function compiled */
    int func;                   /* F: function whose body or signature is compiled */
    int skipSeparators;         /* S: separators passed before the base search */
    int definedClass;           /* D: class whose body is compiled */
    int typesOnly;              /* QV_SEARCH_TYPES: records of other kinds are passed */
    int record;                 /* result */
    int varpos;
} VARLOOKUP;

static int is_static_function(QVPP *edt, int f)
{
    return f > 0 && lk_record_ok(edt, f) && IS_PARA_STATE(edt, f, QV_VSTATE_static);
}

/* Members that occupy storage in the object: not static, not functions,
 * kinds below typedef other than enumerators. */
static int is_data_member(QVPP *edt, int rec)
{
    unsigned int s = GET_PARA_STATE(edt, rec);
    int k = lk_kind(edt, rec);
    return !(s & (QV_VSTATE_static | QV_VSTATE_function)) && k < QV_VAR_typedef && k != QV_VAR_enum;
}

/* A record that names a type (class, enumeration, typedef, template,
 * or a using-declaration of one). */
static int names_type(QVPP *edt, int rec)
{
    int k = lk_kind(edt, rec);
    return k == QV_VAR_typedef || k == QV_VAR_template || k == QV_VAR_typename || k == QV_VAR_using;
}

static int is_enumeration_like(QVPP *edt, int rec)
{
    const VAR_HEAD *h = QV_var_head(edt, rec);
    return h->baseType <= QV_VAR_uint64 && h->structPos > 0 && h->type <= QV_VAR_typedef;
}

/* N is the name of class k: directly, or as the current namespace path
 * plus N. */
static int names_class(QVPP *edt, int k, int n)
{
    int own = lk_defining_name(edt, k);
    if (own == n)
        return 1;
    int q = lk_current_path_name(edt, n);
    return q != 0 && own == q;
}

/* ------------------------------------------------------------------------
 * Anonymous aggregates and the innermost layer
 */
static int anonymous_member(QVPP *edt, int record, int n, int *varpos, int depth)
{
    int type = QV_var_head(edt, record)->structPos;
    if (depth > LK_MAX_DEPTH || !lk_record_ok(edt, type))
        return 0;
    int first, end;
    lk_member_range(edt, type, &first, &end);
    for (int p = end - 4; p >= first + VAR_BLANK_HEAD - 4;) {
        int name = lk_word(edt, p);
        if (name == QV_KEYW_LAY_SEP) {
            p -= 4;
            continue;
        }
        int m = lk_record_at(edt, &p, first);
        if (m < 0)
            return 0;
        if (lk_is_anonymous_aggregate(edt, m, name)) {
            int hit = anonymous_member(edt, m, n, varpos, depth + 1);
            if (hit)
                return hit;
        } else if (name == n) {
            *varpos = GET_PARA_VALUE(edt, m);
            return m;
        }
    }
    return 0;
}

int find_in_anonymous_member(QVPP *edt, int record, int nameId, int *varpos)
{
    int vp = 0;
    if (!lk_record_ok(edt, record))
        return 0;
    int hit = anonymous_member(edt, record, nameId, &vp, 0);
    if (hit && varpos)
        *varpos = vp;
    return hit;
}

/* The record rec under the name word name when that is nameId, else the
 * member nameId of rec as an anonymous aggregate, else 0. */
static int named_or_in_anonymous(QVPP *edt, int rec, int name, int nameId)
{
    if (name == nameId)
        return rec;
    if (!lk_is_anonymous_aggregate(edt, rec, name))
        return 0;
    int vp;
    return find_in_anonymous_member(edt, rec, nameId, &vp);
}

int find_name_in_current_layer(QVPP *edt, int nameId)
{
    if (edt->qv_sTable == NULL)
        return 0;
    for (int p = edt->qv_stable_cnt - 4; p > 4;) {
        int name = lk_word(edt, p);
        if (name == QV_KEYW_LAY_SEP)
            return 0;
        int rec = lk_record_at(edt, &p, 4);
        if (rec < 0)
            return 0;
        int hit = named_or_in_anonymous(edt, rec, name, nameId);
        if (hit)
            return hit;
    }
    return 0;
}

int find_member_in_body(QVPP *edt, int classRecord, int nameId)
{
    if (!lk_record_ok(edt, classRecord))
        return 0;
    int first = classRecord + VAR_HEAD_SIZE;
    int end = first + EXDATlen(edt, classRecord);
    if (EXDATlen(edt, classRecord) <= 0 || end > edt->qv_stable_cnt)
        return 0;
    for (int p = end - 4; p >= first + VAR_BLANK_HEAD - 4;) {
        int name = lk_word(edt, p);
        int m = lk_record_at(edt, &p, first);
        if (m < 0)
            return 0;
        int hit = named_or_in_anonymous(edt, m, name, nameId);
        if (hit)
            return hit;
    }
    return 0;
}

/* ------------------------------------------------------------------------
 * Class members
 */
static int class_member(QVPP *edt, int *classPos, int n, int searchBases, int keepClass, int depth);

/* The class record a class or enumeration typedef leads to, or 0. */
static int resolve_class_typedef(QVPP *edt, int rec)
{
    for (int k = 0; k < LK_MAX_DEPTH && lk_record_ok(edt, rec); k++) {
        int sp = QV_var_head(edt, rec)->structPos;
        if (sp == rec)
            return rec;
        if (!lk_record_ok(edt, sp))
            return 0;
        int sp2 = QV_var_head(edt, sp)->structPos;
        if (sp2 == sp)
            return sp;
        rec = sp;
    }
    return 0;
}

static int class_member(QVPP *edt, int *classPos, int n, int searchBases, int keepClass, int depth)
{
    int rec = *classPos;
    if (depth > LK_MAX_DEPTH || !lk_record_ok(edt, rec))
        return 0;
    const VAR_HEAD *h = QV_var_head(edt, rec);
    int isClass = h->type == QV_VAR_typedef && h->baseType >= QV_VAR_struct && h->baseType <= QV_VAR_class;
    int isEnum = h->baseType <= QV_VAR_uint64 && h->structPos > 0 && h->type <= QV_VAR_typedef;
    if (!isClass && !isEnum)
        return 0;
    if (isEnum && !isClass) {
        /* Enumerators: the 56-byte kind-18 records right after the type. */
        int e = lk_record_ok(edt, h->structPos) ? h->structPos : rec;
        for (int p = e + THIS_ITEM_LEN(edt, e); lk_record_ok(edt, p); p += VAR_BLANK_HEAD) {
            if (lk_kind(edt, p) != QV_VAR_enum || EXDATlen(edt, p) != 0)
                break;
            if (lk_defining_name(edt, p) == n)
                return p;
        }
        return 0;
    }
    int cls = resolve_class_typedef(edt, rec);
    if (!cls)
        return 0;
    if (QV_VAR_FIELD(edt, cls, VAR_FILEpos, int) == QV_CLASS_BEING) {
        /* The nested lookup may meet another class being defined; a deep
         * chain of them is a damaged table, not a reason to recurse on. */
        if ((unsigned int)n >= QV_KEYW_hasName_noDef || edt->base_flag >= LK_NESTED_LOOKUPS)
            return 0;
        int savedLayer = edt->temp_layer;
        edt->temp_layer = 0;
        edt->base_flag++;
        int vp = n;
        int found = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
        edt->base_flag--;
        edt->temp_layer = savedLayer;
        /* Members follow the class record; what lies before it is a name of
         * an enclosing scope, not a member. */
        return vp != QV_KEYW_hasName_noDef && found > cls ? found : 0;
    }
    if (EXDATlen(edt, cls) <= 0)
        return 0;
    int first = cls + VAR_HEAD_SIZE;
    int end = first + EXDATlen(edt, cls);
    if (end > edt->qv_stable_cnt)
        return 0;
    for (int p = end - 4; p >= first + VAR_BLANK_HEAD - 4;) {
        int name = lk_word(edt, p);
        int m = lk_record_at(edt, &p, first);
        if (m <= 0 || m > edt->qv_stable_cnt - VAR_BLANK_HEAD)
            return 0;
        if (name == n) {
            if (!keepClass)
                *classPos = cls;
            return m;
        }
        int inner = 0;
        if (lk_is_anonymous_aggregate(edt, m, name) && n != QV_KEYW_DESTRUCTOR && n != QV_KEYW_CONSTRUCTOR)
            inner = QV_var_head(edt, m)->structPos;
        else if (searchBases && name == QV_KEYW_CLASSBASE && lk_kind(edt, m) == QV_VAR_classbase)
            inner = lk_base_of_entry(edt, m);
        if (inner && lk_record_ok(edt, inner)) {
            int where = inner;
            int hit = class_member(edt, &where, n, searchBases, 0, depth + 1);
            if (hit) {
                if (!keepClass)
                    *classPos = where;
                return hit;
            }
        }
    }
    return 0;
}

int find_class_member(QVPP *edt, int *classPos, int nameId, int searchBases, int keepClass)
{
    if (classPos == NULL)
        return 0;
    return class_member(edt, classPos, nameId, searchBases, keepClass, 0);
}

/* ------------------------------------------------------------------------
 * QV_compile_get_variablename
 */

/* The pack rule: an expanded parameter pack's elements are consecutive
 * records; temp_arg_pos picks one. */
static int apply_pack_rule(QVPP *edt, VARLOOKUP *lk, int found, int paramIndex)
{
    if (!edt->is_arg_morefunc || lk->func == 0 || !lk_record_ok(edt, lk->func))
        return found;
    unsigned int v = (unsigned int)GET_PARA_VALUE(edt, found);
    if ((v & QV_ISVAR_MASK) != QV_ISVAR_ARG)
        return found;
    int f = lk->func;
    int first = f + VAR_HEAD_SIZE, end = first + EXDATlen(edt, f);
    int param = 0;
    int i = 0;
    for (int p = first; p + VAR_BLANK_HEAD <= end && p <= edt->qv_stable_cnt - VAR_BLANK_HEAD;
         p += THIS_ITEM_LEN(edt, p), i++) {
        if (paramIndex >= 0 ? i == paramIndex : lk_defining_name(edt, p) == lk->name) {
            param = p;
            break;
        }
        if (EXDATlen(edt, p) < 0)
            break;
    }
    if (!param)
        return found;
    if (paramIndex < 0 &&
        !(GET_PARA_STATE(edt, param) & (QV_VSTATE_npack | QV_VSTATE_pack | QV_VSTATE_moreargs)))
        return found;
    if (edt->temp_arg_pos == 0) {
        edt->temp_arg_more_pos = param;
        return found;
    }
    int r = found;
    for (int k = 0; k < edt->temp_arg_pos; k++) {
        int next = r + THIS_ITEM_LEN(edt, r);
        if (!lk_record_ok(edt, next))
            return found;
        r = next;
    }
    lk->varpos = GET_PARA_VALUE(edt, r);
    return r;
}

/* Step 1: a name of the signature being compiled inside decltype. */
static int signature_parameter(QVPP *edt, VARLOOKUP *lk)
{
    int f = lk->func;
    if (!edt->decltype_flag || f <= 0 || !lk_record_ok(edt, f))
        return 0;
    int first = f + VAR_HEAD_SIZE, end = first + EXDATlen(edt, f);
    int i = 0;
    for (int p = first; p + VAR_BLANK_HEAD <= end && p <= edt->qv_stable_cnt - VAR_BLANK_HEAD;
         p += THIS_ITEM_LEN(edt, p), i++) {
        if (EXDATlen(edt, p) < 0)
            break;
        if (lk_defining_name(edt, p) != lk->name)
            continue;
        lk->varpos = GET_PARA_VALUE(edt, p);
        /* The pack rule needs the template's view of parameter i. */
        int tpl = QV_VAR_FIELD(edt, f, VAR_tempFuncpos, int);
        if (IS_PARA_STATE(edt, f, QV_VSTATE_func_from_temp) && edt->decltype_cnt > 0 &&
            lk_record_ok(edt, tpl) && edt->decltype_Dat != NULL) {
            int tfirst = tpl + VAR_HEAD_SIZE, tend = tfirst + EXDATlen(edt, tpl);
            int q = tfirst;
            int skip = QV_VAR_FIELD(edt, tpl, VAR_TypeNumPos, unsigned char) + i;
            for (int k = 0; k < skip && q + VAR_BLANK_HEAD <= tend; k++)
                q += THIS_ITEM_LEN(edt, q);
            if (q + VAR_BLANK_HEAD <= tend && lk_kind(edt, q) == QV_VAR_mac) {
                int designated = QV_VAR_FIELD(edt, q, VAR_MacPos, int);
                for (int r = 0; r < edt->decltype_cnt; r++) {
                    const ARGDATA *row = &edt->decltype_Dat[r];
                    if (row->has_more && (row->atrv.varParapos == designated ||
                                          (designated > 0 && row->atrv.varpos == designated)))
                        return apply_pack_rule(edt, lk, p, i);
                }
            }
        }
        return p;
    }
    return 0;
}

/* Step 4: the class of the member function and its enclosing classes. */
static int class_walk(QVPP *edt, VARLOOKUP *lk)
{
    int n = lk->name;
    int staticF = is_static_function(edt, lk->func);
    for (int k = lk->funcClass, guard = 0; k > 0 && guard < LK_MAX_DEPTH;
         k = QV_Get_STRUCT_parent(edt, k), guard++) {
        if (!lk_record_ok(edt, k))
            return 0;
        int first, end;
        lk_member_range(edt, k, &first, &end);
        for (int p = end - 4; p >= first + VAR_BLANK_HEAD - 4;) {
            int name = lk_word(edt, p);
            if (name == QV_KEYW_LAY_SEP) {
                p -= 4;
                continue;
            }
            int m = lk_record_at(edt, &p, first);
            if (m < 0)
                break;
            if (name == n && !(lk->typesOnly && !names_type(edt, m))) {
                lk->varpos = GET_PARA_VALUE(edt, m);
                if (is_data_member(edt, m)) {
                    lk->varpos |= (int)QV_ISVAR_CLASS;
                    if (staticF)
                        QV_compile_err(2597, edt, m, 333, 0, 0, QV_LINE_ERR);
                }
                return m;
            }
            if (lk_is_anonymous_aggregate(edt, m, name)) {
                int vp = 0;
                int hit = find_in_anonymous_member(edt, m, n, &vp);
                if (hit) {
                    lk->varpos = vp;
                    unsigned int s = GET_PARA_STATE(edt, hit);
                    if (!(s & (QV_VSTATE_static | QV_VSTATE_function))) {
                        lk->varpos |= (int)QV_ISVAR_CLASS;
                        if (staticF && lk_kind(edt, hit) != QV_VAR_typedef)
                            QV_compile_err(2597, edt, hit, 444, 0, 0, QV_LINE_ERR);
                    }
                    return hit;
                }
                continue;
            }
            if (names_class(edt, k, n)) {
                lk->varpos = GET_PARA_VALUE(edt, k);
                return k;
            }
            if (name == QV_KEYW_CLASSBASE && lk_kind(edt, m) == QV_VAR_classbase) {
                int b = lk_base_of_entry(edt, m);
                if (!b)
                    continue;
                if (names_class(edt, b, n)) {
                    lk->varpos = GET_PARA_VALUE(edt, b);
                    return b;
                }
                int b2 = b;
                int hit = find_class_member(edt, &b2, n, 1, 0);
                if (!hit)
                    continue;
                unsigned int s = GET_PARA_STATE(edt, hit);
                int plain = !(s & (QV_VSTATE_static | QV_VSTATE_function));
                if (plain && staticF && lk_kind(edt, hit) != QV_VAR_typedef && !is_enumeration_like(edt, hit))
                    QV_compile_err(2597, edt, hit, 555, 0, 0, QV_LINE_ERR);
                report_ambiguous_member(edt, k, n, hit);
                lk->varpos = GET_PARA_VALUE(edt, hit);
                if (plain) {
                    if (b2 != k)
                        lk->varpos += get_base_offset(edt, k, b2, 0, NULL);
                    lk->varpos |= (int)QV_ISVAR_CLASS;
                }
                return hit;
            }
        }
        /* A class without members answers for its own name too. */
        if (names_class(edt, k, n)) {
            lk->varpos = GET_PARA_VALUE(edt, k);
            return k;
        }
        int vector[NS_VECTOR_WORDS] = { 0 };
        if (find_base_class_path(edt, n, vector, k) && vector[0] >= 1 && vector[0] < NS_DEEP) {
            int rec = lk_binding(edt, lk_vector_id(edt, vector, 0));
            if (rec) {
                lk->varpos = GET_PARA_VALUE(edt, rec);
                return rec;
            }
        }
    }
    return 0;
}

/* Step 5: the bases of the class being defined, at a separator. */
static int defined_class_bases(QVPP *edt, VARLOOKUP *lk)
{
    if (lk->skipSeparators > 0) {
        lk->skipSeparators--;
        return 0;
    }
    if (edt->base_flag || lk->definedClass == 0)
        return 0;
    int d = lk->definedClass;
    for (int guard = 0; d > 0 && lk_record_ok(edt, d) && lk_defining_name(edt, d) <= 0 && guard < LK_MAX_DEPTH;
         guard++)
        d = QV_Get_STRUCT_parent(edt, d);
    if (d <= 0 || !lk_record_ok(edt, d)) {
        lk->definedClass = 0;
        return 0;
    }
    int own = lk_defining_name(edt, d);
    if (lk_is_vector(edt, own) && lk_last_component(edt, own) == lk->name)
        return 0;
    if (IS_PARA_STATE(edt, d, QV_VSTATE_class_has_base)) {
        int first, end;
        lk_member_range(edt, d, &first, &end);
        for (int p = first; p + VAR_BLANK_HEAD <= end && lk_record_ok(edt, p); p += THIS_ITEM_LEN(edt, p)) {
            if (lk_kind(edt, p) != QV_VAR_classbase || QV_PARA_NAME(edt, p) != QV_KEYW_CLASSBASE)
                break;
            int b = lk_base_of_entry(edt, p);
            if (!b)
                continue;
            int hit = find_class_member(edt, &b, lk->name, 1, 0);
            if (hit) {
                lk->varpos = GET_PARA_VALUE(edt, hit);
                return hit;
            }
        }
    }
    lk->definedClass = QV_Get_STRUCT_parent(edt, d);
    return 0;
}

/* The newest file-scope class or enumeration named n: the one an object
 * or function of that name hides, whose record the name's hash entry no
 * longer holds. */
static int hidden_type_name(QVPP *edt, int n)
{
    int end = edt->qv_stable_cnt;
    if (edt->func_TblPos != 0)
        end = (int)edt->func_TblPos - *(int *)(edt->qv_sTable + edt->func_TblPos - 8) - 4;
    for (int p = end - 4; p > 4;) {
        int name = lk_word(edt, p);
        if (name == QV_KEYW_LAY_SEP) {
            p -= 4;
            continue;
        }
        int r = lk_record_at(edt, &p, 4);
        if (r < 0)
            return 0;
        const VAR_HEAD *h = QV_var_head(edt, r);
        if (name == n && h->type == QV_VAR_typedef && h->structPos == r && QV_Get_STRUCT_parent(edt, r) == 0)
            return r;
    }
    return 0;
}

/* Step 6: namespaces, file scope, using-directives. */
static int outer_scopes(QVPP *edt, VARLOOKUP *lk)
{
    int n = lk->name;
    int rec = 0;
    if (lk->kind == QV_SEARCH_ALL && edt->curNS != 0)
        rec = lookup_in_enclosing_namespaces(edt, n);
    if (!rec && n > 0) {
        rec = lk_binding(edt, n);
        if (rec && lk->typesOnly && !names_type(edt, rec))
            rec = hidden_type_name(edt, n);
    }
    if (!rec && lk->kind != QV_SEARCH_LOCAL)
        rec = lookup_via_using_directives(edt, &n, 1, 0);
    if (rec)
        lk->varpos = GET_PARA_VALUE(edt, rec);
    return rec;
}

static int search(QVPP *edt, VARLOOKUP *lk)
{
    int rec = signature_parameter(edt, lk);
    if (rec)
        return rec;
    int layers = edt->qv_layer;
    if (lk->funcClass != 0 && layers <= 0 && lk->kind == QV_SEARCH_ALL) {
        rec = class_walk(edt, lk);
        if (!rec)
            rec = defined_class_bases(edt, lk);
        return rec ? rec : outer_scopes(edt, lk);
    }
    if (lk->kind == QV_SEARCH_GLOBAL)
        return outer_scopes(edt, lk);
    int p = edt->qv_stable_cnt - 4;
    while (layers > 0) {
        if (p <= 4)
            return 0;
        int name = lk_word(edt, p);
        if (name == QV_KEYW_LAY_SEP) {
            if (lk->kind == QV_SEARCH_LOCAL)
                return 0;
            layers--;
            p -= 4;
            if (lk->funcClass != 0 && layers == 0) {
                rec = class_walk(edt, lk);
                if (rec)
                    return rec;
            }
            rec = defined_class_bases(edt, lk);
            if (rec)
                return rec;
            continue;
        }
        int r = lk_record_at(edt, &p, 4);
        if (r < 0)
            return 0;
        if (name == lk->name && !(lk->typesOnly && !names_type(edt, r))) {
            unsigned int v = (unsigned int)GET_PARA_VALUE(edt, r);
            unsigned int s = GET_PARA_STATE(edt, r);
            if (edt->lamb_flag == 1 && (v & 0xC0000000u) == QV_ISVAR_CLASS && QV_Get_STRUCT_parent(edt, r) == 0)
                SET_PARA_STATE(edt, r, QV_VSTATE_capture);
            if (lk->kind != QV_SEARCH_LOCAL && (v & 0xE0000000u) == QV_ISVAR_LOCAL && (s & QV_VSTATE_extern))
                continue;
            if (layers <= edt->temp_layer && !(s & 0x20u) &&
                QV_VAR_FIELD(edt, r, VAR_FILEpos, int) != QV_CLASS_BEING)
                continue;
            lk->varpos = (int)v;
            return apply_pack_rule(edt, lk, r, -1);
        }
        if (layers > edt->temp_layer && lk_is_anonymous_aggregate(edt, r, name)) {
            int vp = 0;
            int hit = find_in_anonymous_member(edt, r, lk->name, &vp);
            if (hit) {
                lk->varpos = vp;
                return hit;
            }
        }
    }
    return outer_scopes(edt, lk);
}

extern "C" QV_API int QV_compile_get_variablename(QVPP *edt, int *pVarpos, int searchType)
{
    if (edt == NULL || pVarpos == NULL)
        return 0;
    VARLOOKUP lk;
    memset(&lk, 0, sizeof lk);
    lk.name = *pVarpos;
    lk.kind = searchType & ~QV_SEARCH_TYPES;
    lk.typesOnly = (searchType & QV_SEARCH_TYPES) != 0;
    lk.funcClass = lk_record_ok(edt, edt->func_class_Parapos) ? edt->func_class_Parapos : 0;
    lk.func = edt->compiling_funcParapos;
    lk.skipSeparators = edt->argproc_flag;
    lk.definedClass = lk_record_ok(edt, edt->DeepPos) ? edt->DeepPos : 0;
    lk.varpos = QV_KEYW_hasName_noDef;
    int rec = edt->qv_sTable != NULL ? search(edt, &lk) : 0;
    if (rec <= 0) {
        *pVarpos = QV_KEYW_hasName_noDef;
        return lk.name;
    }
    *pVarpos = lk.varpos;
    return rec;
}

int previous_local_record(QVPP *edt, int *cursor)
{
    int floor = edt->local_stable_cnt > 4 ? edt->local_stable_cnt : 4;
    int p = *cursor ? *cursor : edt->qv_stable_cnt - 4;
    while (p >= floor) {
        int name = *(int *)(edt->qv_sTable + p);
        if (name == QV_KEYW_LAY_SEP) {
            p -= 4;
            continue;
        }
        int len = *(int *)(edt->qv_sTable + p - 4);
        int rec = p - len;
        if (len < VAR_HEAD_SIZE + 4 || rec < floor)
            break;
        *cursor = rec - 4;
        return rec;
    }
    *cursor = floor - 4;
    return 0;
}
