/* record_attributes.cpp - what a declaration writes into a record head, the
 * const byte, and the check that a redeclared name keeps its levels of
 * indirection.
 *
 * The const byte holds the const flags of five levels: bit 0 the object,
 * bits 1-2 the first pointer level, 3-4 the second, 5-6 the third, bit 7
 * the fourth. A level's value is the number of stars since the previous
 * const; a value wider than its field is clamped to the field, so that a
 * level never spills into the next byte.
 */
#include "compiler/front.h"
#include "compiler/expr/lookup_util.h"

static const int level_shift[5] = { 0, 1, 3, 5, 7 };
static const int level_mask[5] = { 1, 3, 3, 3, 1 };

int encode_const_byte(const int *levels, int count)
{
    int b = 0;
    for (int k = 0; k < 5 && k < count; k++) {
        int v = levels[k];
        if (v < 0)
            v = 0;
        if (v > level_mask[k])
            v = level_mask[k];
        b |= v << level_shift[k];
    }
    return b & 0xFF;
}

int decode_const_byte(int *levels, int constByte)
{
    for (int k = 0; k < 5; k++)
        levels[k] = (constByte >> level_shift[k]) & level_mask[k];
    if (constByte & 0x80) return 5;
    if (constByte & 0x60) return 4;
    if (constByte & 0x18) return 3;
    if (constByte & 0x06) return 2;
    return constByte & 1;
}

int count_const_pointer_levels(int constByte)
{
    int levels[5];
    decode_const_byte(levels, constByte);
    return levels[1] + levels[2] + levels[3] + levels[4];
}

int const_byte_mark_level(int constByte, int level)
{
    if (level <= 0)
        return constByte | 1;
    /* The byte counts stars between consts: take the absolute levels,
     * insert this one, count again. */
    int levels[5], at[5], n = 0, sum = 0;
    int used = decode_const_byte(levels, constByte);
    for (int k = 1; k < used; k++) {
        sum += levels[k];
        if (sum == level)
            return constByte;
        if (sum > level && (n == 0 || at[n - 1] < level))
            at[n++] = level;
        at[n++] = sum;
    }
    if (n == 0 || at[n - 1] < level)
        at[n++] = level;
    if (n > 4)
        return constByte;
    int out[5] = { levels[0], 0, 0, 0, 0 };
    for (int k = 0; k < n; k++)
        out[k + 1] = at[k] - (k > 0 ? at[k - 1] : 0);
    return encode_const_byte(out, n + 1);
}

int const_byte_has_level(int constByte, int level)
{
    int levels[5];
    int used = decode_const_byte(levels, constByte);
    if (level <= 0)
        return levels[0] != 0;
    for (int k = 1, sum = 0; k < used; k++) {
        sum += levels[k];
        if (sum == level)
            return 1;
    }
    return 0;
}

void write_record_attributes(QVPP *edt, DECL_SPEC *spec, int record)
{
    if (spec == NULL || !lk_record_ok(edt, record))
        return;
    VAR_HEAD *h = QV_var_head(edt, record);
    unsigned int low = spec->specLow, high = spec->specHigh;
    h->type = spec->kind;
    h->baseType = spec->baseKind;
    h->structPos = spec->typePos;
    if ((low & DSPEC_BOOL) && !(low & DSPEC_SIGNED))
        h->structPos = QV_VTYPE_bool;
    else if ((low & DSPEC_WCHAR_T) && !(low & (DSPEC_SIGNED | DSPEC_BOOL)))
        h->structPos = QV_VTYPE_wchar_t;
    if (spec->baseKind == QV_VAR_func || spec->baseKind == QV_VAR_array)
        h->funcRet = spec->typeRecPos;
    if (high & DSPEC_HI_PARENT)
        h->structParent = spec->parentPos;
    h->constStars = spec->constByte;
    h->size = spec->typeSize;
    h->stars = spec->stars;
    unsigned int s = 0;
    if (low & DSPEC_FASTCALL)
        s |= QV_VSTATE_fastcall;
    else if (low & DSPEC_STDCALL)
        s |= QV_VSTATE_stdcall;
    if (high & DSPEC_HI_NORETURN)
        s |= QV_VSTATE_noreturn;
    if (high & DSPEC_HI_NPACK)
        s |= QV_VSTATE_npack;
    else if (high & DSPEC_HI_PACK)
        s |= QV_VSTATE_pack;
    if (low & DSPEC_STATIC)
        s |= QV_VSTATE_static;
    if (low & DSPEC_SIGNED)
        s |= QV_VSTATE_signed;
    if (low & DSPEC_LONG)
        s |= QV_VSTATE_long;
    if (low & DSPEC_VOLATILE)
        s |= QV_VSTATE_volatile;
    if (low & DSPEC_NAKED)
        s |= QV_VSTATE_naked;
    if (low & DSPEC_REF)
        s |= QV_VSTATE_refvar;
    else if (low & DSPEC_RVREF)
        s |= QV_VSTATE_2refvar;
    h->state |= s;
}

/* ------------------------------------------------------------------------
 * Redeclared names
 */
static int is_function_record(QVPP *edt, int rec)
{
    return lk_base(edt, rec) == QV_VAR_func || IS_PARA_STATE(edt, rec, QV_VSTATE_function);
}

/* Two array-type records name one type, or differ only in that one of them
 * has an open first bound (`extern int a[]; int a[10];`). */
static int compatible_arrays(QVPP *edt, int a, int b)
{
    if (a == b)
        return 1;
    if (!lk_record_ok(edt, a) || !lk_record_ok(edt, b))
        return 0;
    const VAR_HEAD *x = QV_var_head(edt, a), *y = QV_var_head(edt, b);
    int n = x->arrays;
    if (n < 1 || n != y->arrays || x->baseType != y->baseType || x->stars != y->stars ||
        x->structPos != y->structPos || x->funcRet != y->funcRet || EXDATlen(edt, a) < 4 * n ||
        EXDATlen(edt, b) < 4 * n)
        return 0;
    const int *da = QV_ARRAY_ind(edt, a), *db = QV_ARRAY_ind(edt, b);
    for (int k = 1; k < n; k++)
        if (da[k] != db[k])
            return 0;
    return da[0] == db[0] || da[0] == -1 || db[0] == -1;
}

void check_indirection_levels(QVPP *edt, int earlier, int newRecord, int line)
{
    if (!lk_record_ok(edt, earlier) || !lk_record_ok(edt, newRecord))
        return;
    const VAR_HEAD *o = QV_var_head(edt, earlier), *n = QV_var_head(edt, newRecord);
    int note = 0;
    int fo = is_function_record(edt, earlier), fn = is_function_record(edt, newRecord);
    int oc = o->baseType >= QV_VAR_struct && o->baseType <= QV_VAR_class;
    int nc = n->baseType >= QV_VAR_struct && n->baseType <= QV_VAR_class;
    if (fo != fn) {
        note = 803;
    } else if (oc && nc) {
        if (o->structPos != n->structPos)
            note = 1802;
        else if (o->stars + o->arrays != n->stars + n->arrays ||
                 (o->constStars != n->constStars && !(o->state & QV_VSTATE_constvar)))
            note = 1801;
    } else if (o->baseType != n->baseType ||
               (o->constStars != n->constStars && !(o->state & QV_VSTATE_constvar)) ||
               o->stars + o->arrays != n->stars + n->arrays) {
        note = 1801;
    } else if (o->baseType == QV_VAR_array ? !compatible_arrays(edt, o->funcRet, n->funcRet)
                                           : (o->baseType == QV_VAR_func && o->funcRet != n->funcRet)) {
        note = 1801;
    }
    if (!note)
        return;
    QV_VAR_ATTR na, oa;
    QV_compile_parapos_to_pattr(edt, newRecord, &na);
    QV_compile_parapos_to_pattr(edt, earlier, &oa);
    QV_compile_err(2040, edt, (intptr_t)&na, (intptr_t)&oa, earlier, note, line > 0 ? line : QV_LINE_ERR);
}
