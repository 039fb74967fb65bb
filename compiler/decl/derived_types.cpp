/* derived_types.cpp - function-type and array-type records and their two
 * caches, sub-array types and anonymous names.
 *
 * A derived type is a typedef record (kind 19) with a "tev_0" name, made
 * among the global records even inside a function body so that it outlives
 * the body. declBuf lists the function-type records and arrBuf the array-
 * type records of the compilation; a new record is made only when no
 * cached one matches, so a distinct type has one record and type identity
 * can be tested by record position. declBuf also keeps the result records
 * of functions returning pointers to member arrays (no function bit): the
 * array record stays in their return word, the member class in the parent
 * word.
 *
 * Array sizes are computed in 64 bits: a total above 0x7FFFFFFF is reported
 * (C2118, note 56) and the record keeps size 0, so that nothing is laid out
 * over its neighbours. An open bound (-1) or a negative bound counts as 0
 * in the total; the dimension itself keeps its value.
 */
#include <stdlib.h>
#include <string.h>
#include <stdio.h>
#include "compiler/interfaces.h"
#include "compiler/expr/lookup_util.h"

#define TYPE_CACHE_STEP 32
#define LOC_DECL_CACHE 1554
#define LOC_ARRAY_CACHE 1669
#define NOTE_ARRAY_TOO_LARGE 56
#define ARRAY_DIM_MAX 255
#define ARRAY_SIZE_MAX 0x7FFFFFFFLL

/* State bits two function types must share to be one type. */
#define FUNCTYPE_STATE_MASK (QV_VSTATE_volatile | QV_VSTATE_fastcall | QV_VSTATE_stdcall | \
                             QV_VSTATE_elementptr | QV_VSTATE_2refvar | QV_VSTATE_refvar | \
                             QV_VSTATE_moreargs)
#define ARRAY_STATE_MASK (QV_VSTATE_elementptr | QV_VSTATE_2refvar | QV_VSTATE_refvar)
/* State bits a derived-type record keeps of its attribute. */
#define KEPT_STATE_MASK (QV_VSTATE_function | QV_VSTATE_stdcall | QV_VSTATE_fastcall | \
                         QV_VSTATE_moreargs | QV_VSTATE_refvar | QV_VSTATE_2refvar | \
                         QV_VSTATE_volatile | QV_VSTATE_elementptr | QV_VSTATE_long | \
                         QV_VSTATE_signed | QV_VSTATE_lamb_func | QV_VSTATE_noreturn)

int make_anon_name(QVPP *edt, int lambda)
{
    char name[16];
    edt->noName_cnt--;
    unsigned int n = (unsigned int)(-edt->noName_cnt) % 10000000u;
    snprintf(name, sizeof name, "%s%07u", lambda ? "lamb_" : "tev_0", n);
    return QV_hashAddA(&edt->qv_hashptr, name, 12);
}

/* Appends rec to a type cache; 0 after C1111. */
static int cache_room(QVPP *edt, QV_DECLDAT **buf, int *cnt, int *len, int note)
{
    if (*cnt + 1 > *len &&
        !QV_growRealloc(buf, *cnt, len, TYPE_CACHE_STEP, (int)sizeof(QV_DECLDAT), TYPE_CACHE_STEP)) {
        QV_compile_err(1111, edt, note, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    return 1;
}

/* Creates a "tev_0" typedef record among the global records with n bytes
 * of extra data copied from src (may be null); 0 after C1111. */
static int create_type_record(QVPP *edt, const void *src, int n)
{
    int name = make_anon_name(edt, 0);
    if (!name) {
        QV_compile_err(1111, edt, 0, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    RECORD_SWITCH block;
    if (!switch_to_global_records(edt, &block)) {
        QV_compile_err(1111, edt, LOC_DECL_CACHE, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int rec = QV_compile_create_variable(edt, name, edt->lineNo, 0, n);
    if (rec && n > 0 && src)
        memcpy(edt->qv_sTable + rec + VAR_HEAD_SIZE, src, (size_t)n);
    switch_back_to_function_records(edt, &block);
    if (rec)
        QV_var_head(edt, rec)->type = QV_VAR_typedef;
    return rec;
}

/* Base kinds and type records agree as the caches require. */
static int same_base(QVPP *edt, int rec, const QV_VAR_ATTR *a)
{
    const VAR_HEAD *h = QV_var_head(edt, rec);
    int rb = h->baseType, ab = a->varBaseType;
    int rClass = rb >= QV_VAR_struct && rb <= QV_VAR_class;
    int aClass = ab >= QV_VAR_struct && ab <= QV_VAR_class;
    if (rClass || aClass) {
        if (!(rClass && aClass))
            return 0;
        if (h->structPos == a->varStructpos)
            return 1;
        if (!lk_record_ok(edt, h->structPos) || !lk_record_ok(edt, a->varStructpos))
            return 0;
        return QV_var_head(edt, h->structPos)->structPos == QV_var_head(edt, a->varStructpos)->structPos;
    }
    if (rb != ab || ((h->state ^ a->varState) & QV_VSTATE_long))
        return 0;
    int rEnum = rb <= QV_VAR_uint64 && h->structPos > 0;
    int aEnum = ab <= QV_VAR_uint64 && a->varStructpos > 0;
    if (rEnum || aEnum)
        return h->structPos == a->varStructpos;
    if (rb == QV_VAR_func || rb == QV_VAR_array)
        return h->funcRet == a->varArypos;
    if ((h->structPos < 0 || a->varStructpos < 0) && h->structPos != a->varStructpos)
        return 0;
    return 1;
}

/* A cheap parameter-by-parameter test of kinds and levels (classes as one
 * kind) ahead of the full comparison; it can only reject. */
static int parameters_look_alike(QVPP *edt, int rec, int paramsPos, int length)
{
    int a = rec + VAR_HEAD_SIZE, b = paramsPos;
    int aEnd = a + length, bEnd = paramsPos + length;
    while (a < aEnd && b < bEnd) {
        const VAR_HEAD *x = QV_var_head(edt, a), *y = QV_var_head(edt, b);
        int xb = x->baseType, yb = y->baseType;
        int xc = xb >= QV_VAR_struct && xb <= QV_VAR_class, yc = yb >= QV_VAR_struct && yb <= QV_VAR_class;
        if (x->stars != y->stars || (xc ? !yc : xb != yb) || x->exdataLen != y->exdataLen ||
            x->exdataLen < 0)
            return 0;
        if (!xc && xb <= QV_VAR_uint64 && x->structPos != y->structPos)
            return 0;
        if ((xb == QV_VAR_func || xb == QV_VAR_array) && x->funcRet != y->funcRet)
            return 0;
        a += THIS_ITEM_LEN(edt, a);
        b += THIS_ITEM_LEN(edt, b);
    }
    return a == aEnd && b == bEnd;
}

/* Normalises the parameter arguments of the function-type services. */
static void parameter_block(QVPP *edt, QV_VAR_ATTR *attr, int *paramsPos, int *length, unsigned int *state)
{
    *state = attr->varState;
    if (*length == 0 && lk_record_ok(edt, attr->varParapos)) {
        *paramsPos = attr->varParapos + VAR_HEAD_SIZE;
        *length = EXDATlen(edt, attr->varParapos);
    } else if (*length & 0x80000000) {
        *state = (*state & ~(QV_VSTATE_stdcall | QV_VSTATE_fastcall)) | QV_VSTATE_moreargs;
        *length = (*length & 0x7FFFFFFF) - 1;
    }
    if (*length < 0 || *paramsPos < 4 || *paramsPos + *length > edt->qv_stable_len)
        *length = 0;
}

static int cached_function_type(QVPP *edt, QV_VAR_ATTR *attr, unsigned int state, int paramsPos, int length)
{
    for (int i = 0; i < edt->declCnt; i++) {
        int rec = edt->declBuf[i].fTypePos;
        if (!lk_record_ok(edt, rec))
            continue;
        const VAR_HEAD *h = QV_var_head(edt, rec);
        if (!(h->state & QV_VSTATE_function) || h->exdataLen != length || h->stars != attr->varStars)
            continue;
        if ((h->state ^ state) & FUNCTYPE_STATE_MASK)
            continue;
        if ((h->state | state) & QV_VSTATE_lamb_func) {
            /* A type made from a lambda is that lambda's own type. */
            if (!((h->state & state) & QV_VSTATE_lamb_func) || h->lastPos != attr->varParapos)
                continue;
        }
        if (!same_base(edt, rec, attr))
            continue;
        if ((state & QV_VSTATE_elementptr) && h->structParent != attr->varParentpos)
            continue;
        if (!parameters_look_alike(edt, rec, paramsPos, length))
            continue;
        if (length > 0 && compare_parameter_lists(edt, rec, paramsPos, length, 0) != 0)
            continue;
        return rec;
    }
    return 0;
}

int find_cached_derived_type(QVPP *edt, QV_VAR_ATTR *attr, int paramsPos, int length)
{
    unsigned int state;
    parameter_block(edt, attr, &paramsPos, &length, &state);
    return cached_function_type(edt, attr, state, paramsPos, length);
}

int make_derived_type(QVPP *edt, QV_VAR_ATTR *attr, int paramsPos, int length)
{
    unsigned int state;
    parameter_block(edt, attr, &paramsPos, &length, &state);
    attr->varState = state;
    int rec = cached_function_type(edt, attr, state, paramsPos, length);
    if (rec || edt->argproc_flag)
        return rec;
    if (!cache_room(edt, &edt->declBuf, &edt->declCnt, &edt->declLen, LOC_DECL_CACHE))
        return 0;
    /* The parameters may lie just past the table end, where the new record
     * goes: copy them out first. */
    void *copy = NULL;
    if (length > 0) {
        copy = malloc((size_t)length);
        if (!copy) {
            QV_compile_err(1111, edt, LOC_DECL_CACHE, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        memcpy(copy, edt->qv_sTable + paramsPos, (size_t)length);
    }
    rec = create_type_record(edt, copy, length);
    free(copy);
    if (!rec)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->baseType = attr->varBaseType;
    h->structPos = attr->varStructpos;
    h->stars = attr->varStars;
    h->constStars = attr->varConst;
    h->state = (state & KEPT_STATE_MASK) | QV_VSTATE_function;
    h->funcRet = (attr->varBaseType == QV_VAR_func || attr->varBaseType == QV_VAR_array) ? attr->varArypos : 0;
    h->size = attr->varBaseSize;
    if (state & QV_VSTATE_elementptr)
        h->structParent = attr->varParentpos;
    if (state & QV_VSTATE_lamb_func)
        h->lastPos = attr->varParapos;
    edt->declBuf[edt->declCnt++].fTypePos = rec;
    return rec;
}

int member_array_result(QVPP *edt, int arrayRecord, int stars, int constStars, int cls)
{
    for (int i = 0; i < edt->declCnt; i++) {
        int rec = edt->declBuf[i].fTypePos;
        if (!lk_record_ok(edt, rec))
            continue;
        const VAR_HEAD *h = QV_var_head(edt, rec);
        if (!(h->state & QV_VSTATE_function) && h->funcRet == arrayRecord && h->stars == stars &&
            h->constStars == constStars && h->structParent == cls)
            return rec;
    }
    if (edt->argproc_flag || !lk_record_ok(edt, arrayRecord) ||
        !cache_room(edt, &edt->declBuf, &edt->declCnt, &edt->declLen, LOC_DECL_CACHE))
        return 0;
    int rec = create_type_record(edt, NULL, 0);
    if (!rec)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->baseType = QV_VAR_array;
    h->funcRet = arrayRecord;
    h->stars = (unsigned char)stars;
    h->constStars = (unsigned char)constStars;
    h->state = QV_VSTATE_elementptr;
    h->structParent = cls;
    h->size = 4;
    edt->declBuf[edt->declCnt++].fTypePos = rec;
    return rec;
}

/* ------------------------------------------------------------------------
 * Array types
 */

/* The element of an array type as the caches see it. */
typedef struct ARRAY_ELEMENT {
    int baseKind;
    int structPos;
    int stars;
    int typeRec;                /* the element's own array or function record */
    unsigned int state;
    int size;                   /* element size (the pointee's for a pointer element) */
    int lambdaBytes;            /* a capturing lambda's object: word and closure */
    int parent;                 /* member pointer's class */
    int classAlign;
} ARRAY_ELEMENT;

static long long array_total(const ARRAY_ELEMENT *e, const int *dims, int count)
{
    long long total = e->lambdaBytes ? e->lambdaBytes : e->stars > 0 ? 4 : e->size;
    for (int k = 0; k < count; k++) {
        long long d = dims[k] > 0 ? dims[k] : 0;
        total *= d;
        if (total > ARRAY_SIZE_MAX)
            return ARRAY_SIZE_MAX + 1;
    }
    return total;
}

static void element_of_attr(QVPP *edt, QV_VAR_ATTR *elem, ARRAY_ELEMENT *e)
{
    memset(e, 0, sizeof *e);
    if (elem->varBaseType == QV_VAR_class)
        elem->varBaseType = QV_VAR_struct;
    e->baseKind = elem->varBaseType;
    e->structPos = elem->varStructpos;
    e->stars = elem->varStars;
    e->typeRec = (e->baseKind == QV_VAR_func || e->baseKind == QV_VAR_array) ? elem->varArypos : 0;
    /* An element is an object: a function-type attribute with pointer
     * levels is a function pointer, not a function. */
    e->state = elem->varState & ~QV_VSTATE_function;
    e->size = elem->varBaseSize > 0 ? elem->varBaseSize : 1;
    e->parent = (elem->varState & QV_VSTATE_elementptr) ? elem->varParentpos : 0;
    if (e->baseKind >= QV_VAR_struct && e->baseKind <= QV_VAR_class && lk_record_ok(edt, e->structPos))
        e->classAlign = QV_VAR_FIELD(edt, e->structPos, VAR_EDGEpos, unsigned char);
    e->lambdaBytes = lambda_object_size(edt, elem);
}

static void attr_of_element(const ARRAY_ELEMENT *e, QV_VAR_ATTR *a);

static void element_of_record(QVPP *edt, int arr, ARRAY_ELEMENT *e)
{
    const VAR_HEAD *h = QV_var_head(edt, arr);
    memset(e, 0, sizeof *e);
    e->baseKind = h->baseType;
    e->structPos = h->structPos;
    e->stars = h->stars;
    e->typeRec = h->funcRet;
    e->state = h->state & ~(QV_VSTATE_zero_array_arg | QV_VSTATE_function);
    e->size = h->value > 0 ? h->value : 1;
    e->parent = (h->state & QV_VSTATE_elementptr) ? h->structParent : 0;
    if (e->baseKind >= QV_VAR_struct && e->baseKind <= QV_VAR_class)
        e->classAlign = h->bitPos;
    QV_VAR_ATTR a;
    memset(&a, 0, sizeof a);
    attr_of_element(e, &a);
    e->lambdaBytes = lambda_object_size(edt, &a);
}

static void attr_of_element(const ARRAY_ELEMENT *e, QV_VAR_ATTR *a)
{
    a->varBaseType = (unsigned char)e->baseKind;
    a->varStructpos = e->structPos;
    a->varStars = (unsigned char)e->stars;
    a->varArypos = e->typeRec;
    a->varState = e->state;
    a->varBaseSize = e->size;
    a->varParentpos = e->parent;
}

static int array_matches(QVPP *edt, int rec, const ARRAY_ELEMENT *e, QV_VAR_ATTR *ea, const int *dims,
                         int count, int wanted)
{
    const VAR_HEAD *h = QV_var_head(edt, rec);
    if (h->arrays != count || h->stars != e->stars || ((h->state ^ e->state) & ARRAY_STATE_MASK))
        return 0;
    if (EXDATlen(edt, rec) != 4 * count)
        return 0;
    if (!same_base(edt, rec, ea))
        return 0;
    if ((e->state & QV_VSTATE_elementptr) && h->structParent != e->parent)
        return 0;
    const int *rd = QV_ARRAY_ind(edt, rec);
    for (int k = 0; k < count; k++)
        if (rd[k] != dims[k])
            return 0;
    if (wanted)
        return rec == wanted;
    if (count > 0 && rd[0] == -1 && !edt->argproc_flag &&
        !(edt->temp_posFlag && (h->state & QV_VSTATE_zero_array_arg)))
        return 0;
    return 1;
}

static int lookup_array(QVPP *edt, const ARRAY_ELEMENT *e, const int *dims, int count, int wanted)
{
    QV_VAR_ATTR ea;
    memset(&ea, 0, sizeof ea);
    attr_of_element(e, &ea);
    for (int i = 0; i < edt->arrCnt; i++) {
        int rec = edt->arrBuf[i].fTypePos;
        if (lk_record_ok(edt, rec) && array_matches(edt, rec, e, &ea, dims, count, wanted))
            return rec;
    }
    return 0;
}

int lookup_array_type(QVPP *edt, QV_VAR_ATTR *elem, const int *dims, int count, int wanted)
{
    if (count < 1 || count > ARRAY_DIM_MAX || dims == NULL)
        return 0;
    ARRAY_ELEMENT e;
    element_of_attr(edt, elem, &e);
    return lookup_array(edt, &e, dims, count, wanted);
}

static void report_too_large(QVPP *edt)
{
    QV_compile_err(2118, edt, NOTE_ARRAY_TOO_LARGE, 0, 0, 0, QV_LINE_ERR);
}

static int make_array(QVPP *edt, const ARRAY_ELEMENT *e, const int *dims, int count, int wanted)
{
    if (count < 1 || count > ARRAY_DIM_MAX) {
        report_too_large(edt);
        return 0;
    }
    long long total = array_total(e, dims, count);
    int rec = lookup_array(edt, e, dims, count, wanted);
    if (rec) {
        if (total > ARRAY_SIZE_MAX)
            report_too_large(edt);
        return rec;
    }
    if (!cache_room(edt, &edt->arrBuf, &edt->arrCnt, &edt->arrLen, LOC_ARRAY_CACHE))
        return 0;
    int local[ARRAY_DIM_MAX];
    memcpy(local, dims, 4 * (size_t)count);
    rec = create_type_record(edt, local, 4 * count);
    if (!rec)
        return 0;
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->baseType = (unsigned char)e->baseKind;
    h->arrays = (unsigned char)count;
    h->structPos = e->structPos;
    h->value = e->size;
    h->stars = (unsigned char)e->stars;
    h->funcRet = e->typeRec;
    int align = e->stars > 0 ? 4 : e->baseKind >= QV_VAR_struct && e->baseKind <= QV_VAR_class ? e->classAlign
                                                                                                 : e->size;
    h->bitPos = (unsigned char)(align > 255 ? 255 : align < 0 ? 0 : align);
    h->state = e->state;
    if (e->state & QV_VSTATE_elementptr)
        h->structParent = e->parent;
    if (dims[0] == -1 && edt->temp_posFlag)
        h->state |= QV_VSTATE_zero_array_arg;
    if (total > ARRAY_SIZE_MAX) {
        report_too_large(edt);
        total = 0;
    }
    h->size = (int)total;
    edt->arrBuf[edt->arrCnt++].fTypePos = rec;
    return rec;
}

int make_array_type(QVPP *edt, QV_VAR_ATTR *elem, const int *dims, int count, int wanted)
{
    if (elem == NULL || dims == NULL || count < 1)
        return 0;
    ARRAY_ELEMENT e;
    int all[ARRAY_DIM_MAX + 1];
    int n = count;
    if (n > ARRAY_DIM_MAX) {
        report_too_large(edt);
        return 0;
    }
    memcpy(all, dims, 4 * (size_t)n);
    if (elem->varBaseType == QV_VAR_array && elem->varStars == 0 && lk_record_ok(edt, elem->varArypos) &&
        QV_var_head(edt, elem->varArypos)->baseType != QV_VAR_func) {
        /* An array of arrays is one array type of all the dimensions. */
        int inner = elem->varArypos;
        int m = QV_ARRAY_dim(edt, inner);
        if (n + m > ARRAY_DIM_MAX) {
            report_too_large(edt);
            return 0;
        }
        memcpy(all + n, QV_ARRAY_ind(edt, inner), 4 * (size_t)m);
        n += m;
        element_of_record(edt, inner, &e);
    } else {
        element_of_attr(edt, elem, &e);
    }
    return make_array(edt, &e, all, n, wanted);
}

int find_cached_array_type(QVPP *edt, int arrayRecord, int firstDim)
{
    if (!lk_record_ok(edt, arrayRecord))
        return 0;
    int n = QV_ARRAY_dim(edt, arrayRecord);
    if (n < 1 || EXDATlen(edt, arrayRecord) < 4 * n)
        return 0;
    int dims[ARRAY_DIM_MAX];
    memcpy(dims, QV_ARRAY_ind(edt, arrayRecord), 4 * (size_t)n);
    dims[0] = firstDim;
    ARRAY_ELEMENT e;
    element_of_record(edt, arrayRecord, &e);
    return lookup_array(edt, &e, dims, n, 0);
}

void make_subarray_type(QVPP *edt, QV_VAR_ATTR *array, int arrayRecord, QV_VAR_ATTR *out,
                        int subscripts)
{
    if (out == NULL)
        return;
    QV_VAR_ATTR src;
    if (array)
        src = *array;
    else
        memset(&src, 0, sizeof src);
    if (!lk_record_ok(edt, arrayRecord)) {
        *out = src;
        return;
    }
    int n = QV_ARRAY_dim(edt, arrayRecord);
    if (n > ARRAY_DIM_MAX || EXDATlen(edt, arrayRecord) < 4 * n)
        n = 0;
    ARRAY_ELEMENT e;
    element_of_record(edt, arrayRecord, &e);
    QV_VAR_ATTR r = src;
    attr_of_element(&e, &r);
    r.varConst = src.varConst;
    if (subscripts < 0)
        subscripts = 0;
    int still = subscripts < n;
    if (still) {
        int rest = n - subscripts;
        int dims[ARRAY_DIM_MAX];
        memcpy(dims, QV_ARRAY_ind(edt, arrayRecord) + subscripts, 4 * (size_t)rest);
        int sub = subscripts == 0 ? arrayRecord : make_array(edt, &e, dims, rest, 0);
        r.varType = r.varBaseType = QV_VAR_array;
        r.varArypos = sub;
        r.varStars = 0;
        r.varBaseSize = lk_record_ok(edt, sub) ? QV_get_SIZE_pos(edt, sub) : 0;
        r.varStructpos = e.structPos;
    } else {
        r.varType = (unsigned char)(e.stars > 0 ? QV_VAR_address : e.baseKind);
    }
    if (src.varState & QV_VSTATE_elementptr) {
        r.varState |= QV_VSTATE_elementptr;
        r.varParentpos = src.varParentpos;
        if (!still)
            r.varBaseSize = 4;
    }
    *out = r;
}

void recompute_array_size(QVPP *edt, int arrayRecord)
{
    if (!lk_record_ok(edt, arrayRecord))
        return;
    VAR_HEAD *h = QV_var_head(edt, arrayRecord);
    if (h->stars > 0 || h->baseType < QV_VAR_struct || h->baseType > QV_VAR_class)
        return;
    int cls = h->structPos;
    if (!lk_record_ok(edt, cls))
        return;
    int done = complete_class_type(edt, cls);
    if (lk_record_ok(edt, done))
        cls = done;
    int target = lk_record_ok(edt, QV_var_head(edt, cls)->structPos) ? QV_var_head(edt, cls)->structPos : cls;
    h = QV_var_head(edt, arrayRecord);
    h->bitPos = QV_VAR_FIELD(edt, target, VAR_EDGEpos, unsigned char);
    h->structPos = target;
    int size = QV_get_SIZE_pos(edt, target);
    h->value = size > 0 ? size : 1;
    ARRAY_ELEMENT e;
    element_of_record(edt, arrayRecord, &e);
    int n = QV_ARRAY_dim(edt, arrayRecord);
    if (n < 1 || n > ARRAY_DIM_MAX || EXDATlen(edt, arrayRecord) < 4 * n)
        return;
    long long total = array_total(&e, QV_ARRAY_ind(edt, arrayRecord), n);
    if (size <= 0)
        total = 0;
    if (total > ARRAY_SIZE_MAX) {
        report_too_large(edt);
        total = 0;
    }
    QV_var_head(edt, arrayRecord)->size = (int)total;
}

int derived_type_record(QVPP *edt, int rec)
{
    if (!lk_record_ok(edt, rec))
        return rec;
    const VAR_HEAD *h = QV_var_head(edt, rec);
    int inner = h->funcRet;
    if (h->type != QV_VAR_typedef || !lk_record_ok(edt, inner))
        return rec;
    const VAR_HEAD *r = QV_var_head(edt, inner);
    if (r->type != QV_VAR_typedef)
        return rec;
    if (h->baseType == QV_VAR_array && QV_ARRAY_dim(edt, rec) == 0 && QV_ARRAY_dim(edt, inner) > 0)
        return inner;
    if (h->baseType == QV_VAR_func && (r->state & QV_VSTATE_function))
        return inner;
    return rec;
}
