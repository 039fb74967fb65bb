/* member_ambiguity.cpp - a name that the bases of a class declare more
 * than once.
 *
 * Lookup takes a member of the class itself first; when the class has
 * none, each direct base is searched the same way (its own members hiding
 * its bases) and every base that answers names an entity. Two bases that
 * answer with different records make the name ambiguous (C2385, naming the
 * member found), unless one hides the other (its class has the other's as
 * a virtual base). The same record reached twice is one entity: a member of
 * a virtual base, a static member, a type or an enumerator; a non-static
 * member of a base repeated without `virtual` is the base ambiguity that
 * the member's use reports.
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

#define MAX_BASE_DEPTH  64

/* 1 when the class's body is closed (its members are its extra data). */
static int is_complete(QVPP *edt, int cls)
{
    return cls_record_ok(edt, cls) && QV_VAR_FIELD(edt, cls, VAR_FILEpos, int) != -1 &&
           EXDATlen(edt, cls) >= 0 && cls + VAR_HEAD_SIZE + EXDATlen(edt, cls) <= edt->qv_stable_cnt;
}

/* 1 when member a hides member b: b's class is a virtual base of a's, so
 * the one subobject that holds b is also a's base part. */
static int dominates(QVPP *edt, int a, int b)
{
    int ca = cls_class_of(edt, QV_Get_STRUCT_parent(edt, a));
    int cb = cls_class_of(edt, QV_Get_STRUCT_parent(edt, b));
    return ca && cb && ca != cb && find_virtual_base_index(edt, ca, cb) > 0;
}

/* The record lookup of nameId finds in cls, or 0; *other receives a second
 * entity of another base when the name is ambiguous there. */
static int lookup_entity(QVPP *edt, int cls, int nameId, int *other, int depth)
{
    cls = cls_class_of(edt, cls);
    if (!cls || depth > MAX_BASE_DEPTH || !is_complete(edt, cls))
        return 0;
    int holder = cls;
    int own = find_class_member(edt, &holder, nameId, 0, 1);
    if (own > 0)
        return own;
    int result = 0;
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= stop && THIS_ITEM_LEN(edt, m) >= VAR_BLANK_HEAD;
         m += THIS_ITEM_LEN(edt, m)) {
        if (QV_PARA_NAME(edt, m) != QV_KEYW_CLASSBASE || cls_kind(edt, m) != QV_VAR_classbase)
            break;
        int base = QV_VAR_FIELD(edt, m, VAR_BASE_CLASSpos, int);
        if (!base || cls_class_of(edt, base) == cls)
            continue;
        int r = lookup_entity(edt, base, nameId, other, depth + 1);
        if (*other)
            return result ? result : r;
        if (!r)
            continue;
        if (!result)
            result = r;
        else if (r != result && dominates(edt, r, result))
            result = r;
        else if (r != result && !dominates(edt, result, r))
            *other = r;
    }
    return result;
}

int report_ambiguous_member(QVPP *edt, int classRecord, int nameId, int found)
{
    if (nameId <= 0 || nameId >= QV_KEYW_hasName_noDef)
        return 0;
    int other = 0;
    int r = lookup_entity(edt, classRecord, nameId, &other, 0);
    if (!other)
        return 0;
    QV_compile_err(2385, edt, found > 0 ? found : r, 0, 0, 0, QV_LINE_ERR);
    return 1;
}
