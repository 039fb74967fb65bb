/* type_sizes.cpp - the size and alignment of a type as an attribute
 * describes it, and the sizes of classes that may still need completing.
 *
 * A pointer is 4 bytes whatever it points to; a class object takes its
 * class's size and alignment byte (VAR_EDGEpos, 0 while the class is not
 * laid out); an array type takes its record's total size and alignment
 * byte. A string-literal constant is as long as its row in the
 * string-literal index says, with its terminating character.
 */
#include "compiler/front.h"
#include "compiler/expr/lookup_util.h"

static int class_align(QVPP *edt, int cls)
{
    if (!lk_record_ok(edt, cls))
        return 1;
    int a = QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char);
    return a > 0 ? a : 1;
}

static int array_align(QVPP *edt, int arr)
{
    if (!lk_record_ok(edt, arr))
        return 1;
    int a = QV_VAR_FIELD(edt, arr, VAR_EDGEpos, unsigned char);
    return a > 0 ? a : 1;
}

/* Bytes of a string literal's row (its text and terminating character). */
static int string_literal_size(QVPP *edt, const QV_VAR_ATTR *a)
{
    for (int i = 0; edt->qv_string_ind != NULL && i < edt->qv_string_num; i++) {
        const STR_PARA_STRUCT *row = &edt->qv_string_ind[i];
        if (row->pos == a->vInt)
            return row->len - row->zero + a->constStr;
    }
    return 4;
}

int type_size_align(QVPP *edt, QV_VAR_ATTR *attr, int roundTo4, int *align)
{
    int size, al;
    int kind = attr->varType, base = attr->varBaseType;
    int stars = attr->varStars;
    int isFunc = base == QV_VAR_func || (attr->varState & QV_VSTATE_function);
    if (attr->varState & QV_VSTATE_elementptr) {
        al = 4;
        size = 4;
        if (base == QV_VAR_array && stars == 0 && lk_record_ok(edt, attr->varArypos)) {
            int arr = attr->varArypos;
            int elem = QV_get_aryItemPos(edt, arr);
            long long s = elem > 0 ? (long long)QV_get_SIZE_pos(edt, arr) * 4 / elem : 4;
            /* elements that count `C::*` as a pointer level are 4 bytes
             * already, and so is a typedef of the array */
            if (QV_var_head(edt, arr)->stars > 0 || elem <= 0)
                s = QV_get_SIZE_pos(edt, arr);
            size = s > 0x7FFFFFFF ? 0 : (int)s;
        }
    } else if (kind == QV_VAR_address) {
        /* A lambda-typed object holds its closure after the function word. */
        size = 4 + (base == QV_VAR_func && stars == 1 ? get_lambda_object_closure_size(edt, attr) : 0);
        al = 4;
        if (attr->constStr && stars == 1 && attr->exp_type == QV_EXPIS_const) {
            size = string_literal_size(edt, attr);
            al = 1;
        }
    } else if (kind >= QV_VAR_struct && kind <= QV_VAR_class) {
        size = attr->varBaseSize;
        al = class_align(edt, attr->varStructpos);
    } else if (kind == QV_VAR_typedef && base == QV_VAR_array && lk_record_ok(edt, attr->varArypos)) {
        al = array_align(edt, attr->varArypos);
        size = stars > 0 ? 4 : QV_get_SIZE_pos(edt, attr->varArypos);
    } else if (kind == QV_VAR_typedef) {
        if (stars > 0 || isFunc) {
            size = 4;
            al = 4;
        } else {
            size = attr->varBaseSize;
            al = base >= QV_VAR_struct && base <= QV_VAR_class ? class_align(edt, attr->varStructpos) : size;
        }
    } else if (kind == QV_VAR_array && lk_record_ok(edt, attr->varArypos)) {
        size = QV_get_SIZE_pos(edt, attr->varArypos);
        al = array_align(edt, attr->varArypos);
    } else if (stars > 0 || isFunc) {
        size = 4;
        al = 4;
    } else {
        size = attr->varBaseSize;
        al = size;
    }
    if (size < 0)
        size = 0;
    if (al <= 0)
        al = 1;
    if (roundTo4)
        size = (int)(((long long)size + 3) & ~3LL);
    if (align)
        *align = al;
    return size;
}

int get_class_size(QVPP *edt, int record)
{
    if (!lk_record_ok(edt, record))
        return 0;
    int cls = QV_var_head(edt, record)->structPos;
    if (lk_record_ok(edt, cls) && QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0) {
        int done = complete_class_type(edt, cls);
        if (lk_record_ok(edt, done))
            cls = done;
        int inner = lk_record_ok(edt, cls) ? QV_var_head(edt, cls)->structPos : 0;
        if (lk_record_ok(edt, inner) && inner != cls && QV_VAR_FIELD(edt, inner, VAR_EDGEpos, unsigned char) == 0)
            complete_class_type(edt, inner);
    }
    int size = QV_get_SIZE_pos(edt, record);
    if (size > 0)
        return size;
    return lk_record_ok(edt, cls) ? QV_get_SIZE_pos(edt, cls) : 0;
}

void resolve_typedef_attribute(QVPP *edt, QV_VAR_ATTR *attr)
{
    int cls = attr->varStructpos;
    if (!lk_record_ok(edt, cls))
        return;
    int done = complete_class_type(edt, cls);
    if (lk_record_ok(edt, done))
        cls = done;
    int target = lk_record_ok(edt, QV_var_head(edt, cls)->structPos) ? QV_var_head(edt, cls)->structPos : cls;
    attr->varStructpos = target;
    attr->varBaseSize = QV_get_SIZE_pos(edt, target);
}
