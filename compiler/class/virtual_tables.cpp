/* virtual_tables.cpp - the virtual-function table layout of a complete
 * class and the lookup of a function's slot.
 *
 * A class's layout is a run of ints in pvirfPtr from its VAR_LastPos word:
 *
 *     word 0   static position of its function tables (-1: not written)
 *     word 1   static position of its virtual-base tables (-1)
 *     groups   per table pointer: n = 2 * slots, then n/2 pairs
 *              {function record, introducing class}
 *     -1
 *
 * The groups of the bases are copied in base order, overriders replace the
 * function of a pair (the introducing class stays), and the class's new
 * virtual functions either join the first group (when the class shares the
 * table pointer of its first base) or form a group of their own at the
 * front, whose pointer is inserted before the bases and members.
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/decl/static_data.h"
#include "compiler/decl/function_def.h"
#include "compiler/expr/emit.h"

enum { LOC_TABLE_LIST = 19325, LOC_TWO_TABLES = 33120, LOC_MEMBER_ARRAY = 33121 };

/* Elements of a member array whose table pointers are stored one by one. */
#define MEMBER_ARRAY_MAX 4096

/* The class's list position, -1 without one. */
static int list_of(QVPP *edt, int cls)
{
    if (!cls_record_ok(edt, cls) || QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) == 0)
        return -1;
    int at = QV_VAR_FIELD(edt, cls, VAR_LastPos, int);
    return at >= 0 && at + 3 <= edt->virfcnt ? at : -1;
}

/* Growable int list of the builder. */
typedef struct INT_LIST {
    int *v;
    int n;
    int cap;
} INT_LIST;

static int list_push(INT_LIST *l, int value)
{
    if (l->n >= l->cap) {
        int cap = l->cap + 512;
        int *v = (int *)realloc(l->v, sizeof(int) * (size_t)cap);
        if (!v)
            return 0;
        l->v = v;
        l->cap = cap;
    }
    l->v[l->n++] = value;
    return 1;
}

/* The classbase entries of cls: the entry at m while it is one. */
static int is_entry(QVPP *edt, int m, int stop)
{
    return m + VAR_BLANK_HEAD <= stop && THIS_ITEM_LEN(edt, m) >= VAR_BLANK_HEAD &&
           QV_PARA_NAME(edt, m) == QV_KEYW_CLASSBASE && cls_kind(edt, m) == QV_VAR_classbase;
}

static int entry_base(QVPP *edt, int m)
{
    return cls_class_of(edt, QV_VAR_FIELD(edt, m, VAR_BASE_CLASSpos, int));
}

int has_base_vtable_pointer(QVPP *edt, int classRecord)
{
    if (!cls_record_ok(edt, classRecord))
        return 0;
    int first = classRecord + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, classRecord);
    for (int m = first; is_entry(edt, m, stop); m += THIS_ITEM_LEN(edt, m)) {
        if (IS_PARA_STATE(edt, m, QV_VSTATE_virtual))
            continue;
        int b = entry_base(edt, m);
        if (!b || QV_VAR_FIELD(edt, b, VAR_HASVIRTUALpos, unsigned char) == 0)
            continue;
        if (!IS_PARA_STATE(edt, b, QV_VSTATE_virclass) || IS_PARA_STATE(edt, b, QV_VSTATE_first_vir) ||
            has_base_vtable_pointer(edt, b))
            return 1;
    }
    return 0;
}

int find_vtable_slot(QVPP *edt, int classRecord, int funcRecord, int *slot)
{
    int at = list_of(edt, classRecord);
    if (at < 0)
        return 0;
    int p = at + 2;
    while (p < edt->virfcnt && edt->pvirfPtr[p] > 0) {
        int n = edt->pvirfPtr[p];
        if (p + 1 + n > edt->virfcnt)
            break;
        for (int k = 0; k < n / 2; k++)
            if (edt->pvirfPtr[p + 1 + 2 * k] == funcRecord) {
                if (slot)
                    *slot = k;
                return edt->pvirfPtr[p + 2 + 2 * k];
            }
        p += 1 + n;
    }
    return 0;
}

/* Overrides the pairs of work that member matches; 1 when any. One
 * function serves one table pointer: its `this` is that pointer's
 * subobject, so a member matching pairs of two groups is refused. */
static int override_pairs(QVPP *edt, INT_LIST *work, int member)
{
    int hit = 0, groups = 0;
    int name = QV_PARA_NAME(edt, member);
    unsigned int cv = GET_PARA_STATE(edt, member) & QV_VSTATE_func_const;
    int p = 0;
    while (p < work->n && work->v[p] > 0) {
        int n = work->v[p];
        int inGroup = 0;
        for (int k = 0; k < n / 2 && p + 2 + 2 * k < work->n; k++) {
            int f = work->v[p + 1 + 2 * k];
            if (!cls_record_ok(edt, f) || QV_PARA_NAME(edt, f) != name ||
                (GET_PARA_STATE(edt, f) & QV_VSTATE_func_const) != cv)
                continue;
            /* a destructor overrides the base's virtual destructor whatever
             * its record's type says */
            if (name == QV_KEYW_DESTRUCTOR || compare_function_signatures(edt, member, f, 0) == 0) {
                /* a destructor finds its object from the table it was
                 * called through (virtual_destructors.cpp) */
                if (!inGroup && groups++ > 0 && name != QV_KEYW_DESTRUCTOR) {
                    cls_unsupported(edt, "override of functions of two bases", LOC_TWO_TABLES);
                    return hit;
                }
                inGroup = 1;
                work->v[p + 1 + 2 * k] = member;
                SET_PARA_STATE(edt, member, QV_VSTATE_virtual);
                hit = 1;
            } else if (compare_parameter_lists(edt, f, member + VAR_HEAD_SIZE, EXDATlen(edt, member), 0) == 0) {
                QV_compile_err(2555, edt, member, f, 0, 0, QV_LINE_ERR);
            }
        }
        p += 1 + n;
    }
    return hit;
}

void build_virtual_table(QVPP *edt, int cls, int pointerSize, int *classSize)
{
    if (!cls_record_ok(edt, cls))
        return;
    QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) = (unsigned char)pointerSize;
    if (pointerSize)
        SET_PARA_STATE(edt, cls, QV_VSTATE_class_hasvir);
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    INT_LIST work = { NULL, 0, 0 }, fresh = { NULL, 0, 0 };
    int firstBaseAt = -1, ok = 1;
    for (int m = first; ok && is_entry(edt, m, stop); m += THIS_ITEM_LEN(edt, m)) {
        int at = list_of(edt, entry_base(edt, m));
        if (at < 0)
            continue;
        if (firstBaseAt < 0 && !IS_PARA_STATE(edt, m, QV_VSTATE_virtual))
            firstBaseAt = work.n;
        for (int p = at + 2; ok && p < edt->virfcnt && edt->pvirfPtr[p] != -1; p++)
            ok = list_push(&work, edt->pvirfPtr[p]);
    }
    int newCount = 0;
    for (int m = first; ok && m + VAR_BLANK_HEAD <= stop && THIS_ITEM_LEN(edt, m) >= VAR_BLANK_HEAD;
         m += THIS_ITEM_LEN(edt, m)) {
        if (!cls_is_function(edt, m) || IS_PARA_STATE(edt, m, QV_VSTATE_static) ||
            QV_PARA_NAME(edt, m) == QV_KEYW_CONSTRUCTOR)
            continue;
        if (override_pairs(edt, &work, m))
            continue;
        if (IS_PARA_STATE(edt, m, QV_VSTATE_func_override))
            QV_compile_err(3668, edt, m, 0, 0, 0, QV_LINE_ERR);
        if (!IS_PARA_STATE(edt, m, QV_VSTATE_virtual))
            continue;
        QV_VAR_FIELD(edt, m, VAR_VFUNC_pack, unsigned short) = (unsigned short)newCount++;
        ok = list_push(&fresh, m) && list_push(&fresh, cls);
    }
    int share = 0;
    if (newCount) {
        SET_PARA_STATE(edt, cls, QV_VSTATE_first_vir);
        /* The first entry that is neither a virtual base nor a base with
         * virtual bases decides: its table pointer is shared, or a pointer
         * goes in front of it. */
        int m = first;
        while (is_entry(edt, m, stop) &&
               (IS_PARA_STATE(edt, m, QV_VSTATE_virtual) ||
                IS_PARA_STATE(edt, entry_base(edt, m), QV_VSTATE_virclass)))
            m += THIS_ITEM_LEN(edt, m);
        if (is_entry(edt, m, stop) && list_of(edt, entry_base(edt, m)) >= 0) {
            share = 1;
        } else {
            for (int d = first; d + VAR_BLANK_HEAD <= stop && THIS_ITEM_LEN(edt, d) >= VAR_BLANK_HEAD;
                 d += THIS_ITEM_LEN(edt, d)) {
                VAR_HEAD *h = QV_var_head(edt, d);
                if (h->type <= QV_VAR_classbase && !(h->state & (QV_VSTATE_function | QV_VSTATE_static)) &&
                    !(is_entry(edt, d, stop) && IS_PARA_STATE(edt, d, QV_VSTATE_virtual)))
                    h->value += pointerSize;
            }
            *classSize += pointerSize;
        }
    }
    int own = newCount && (firstBaseAt < 0 || firstBaseAt != 0 || !share || !has_base_vtable_pointer(edt, cls));
    int need = 3 + work.n + (newCount ? fresh.n + 1 : 0);
    if (ok && edt->virfcnt + need > edt->virfLen &&
        !QV_growRealloc(&edt->pvirfPtr, edt->virfcnt, &edt->virfLen, need > 16384 ? need : 16384, 4, 16384)) {
        QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
        ok = 0;
    }
    if (ok) {
        int *out = edt->pvirfPtr;
        int at = edt->virfcnt, n = at;
        out[n++] = -1;
        out[n++] = -1;
        if (own) {
            out[n++] = fresh.n;
            memcpy(out + n, fresh.v, sizeof(int) * (size_t)fresh.n);
            n += fresh.n;
        }
        for (int p = 0; p < work.n;) {
            int count = work.v[p];
            if (count <= 0 || p + 1 + count > work.n)
                break;
            int joined = !own && newCount && p == 0;
            out[n++] = count + (joined ? fresh.n : 0);
            memcpy(out + n, work.v + p + 1, sizeof(int) * (size_t)count);
            n += count;
            if (joined) {
                memcpy(out + n, fresh.v, sizeof(int) * (size_t)fresh.n);
                n += fresh.n;
            }
            p += 1 + count;
        }
        out[n++] = -1;
        edt->virfcnt = n;
        QV_VAR_FIELD(edt, cls, VAR_LastPos, int) = at;
    }
    free(work.v);
    free(fresh.v);
}

/* ------------------------------------------------------------------------
 * Object set-up
 */
/* Writes the function tables of the class at the end of static data (the
 * first set-up); their position. */
static int write_function_tables(QVPP *edt, int at)
{
    int pos = (edt->qv_vapstatic + 3) & ~3;
    int slots = 0;
    for (int p = at + 2; p < edt->virfcnt && edt->pvirfPtr[p] > 0; p += 1 + edt->pvirfPtr[p])
        slots += edt->pvirfPtr[p] / 2;
    if (!reserve_static_data(edt, 4 * slots + 4))
        return -1;
    int cursor = pos;
    for (int p = at + 2; p < edt->virfcnt && edt->pvirfPtr[p] > 0; p += 1 + edt->pvirfPtr[p]) {
        int n = edt->pvirfPtr[p];
        for (int k = 0; k < n / 2 && p + 1 + 2 * k < edt->virfcnt; k++, cursor += 4) {
            int f = edt->pvirfPtr[p + 1 + 2 * k];
            /* A pure function's slot stays 0. */
            if (!cls_record_ok(edt, f) || IS_PARA_STATE(edt, f, QV_VSTATE_purevirtual))
                continue;
            QV_VAR_ATTR v;
            memset(&v, 0, sizeof v);
            v.varType = QV_VAR_int;
            v.varBaseType = QV_VAR_int;
            v.vInt = QV_compile_get_defpos(edt, f);
            write_static_data(edt, QV_VAR_int, NULL, &v, cursor, 4, cursor, NULL, 0, QV_FIXUP_CODE);
            add_global_var_row(edt, cursor, 4, f, -1, 0);
            note_function_reference(edt, f);
        }
    }
    edt->qv_vapstatic = cursor;
    return pos;
}

/* The table pointers of an object of a class, in set-up order: the own
 * group at offset 0 when the class introduces functions, then one per base
 * row whose class introduces functions, at a new offset. */
typedef struct TABLE_WALK {
    int cls;
    int table;          /* static position of the next group's table */
    int group;          /* position of the next group in pvirfPtr */
    int lastOffset;
    int row, end;       /* base rows still to visit */
    int ownDone;
} TABLE_WALK;

/* Starts the walk, writing the tables at the first set-up; 0 when the
 * class has no tables. */
static int walk_start(QVPP *edt, int cls, TABLE_WALK *w)
{
    int at = list_of(edt, cls);
    if (at < 0)
        return 0;
    if (edt->pvirfPtr[at] == -1) {
        int pos = write_function_tables(edt, at);
        if (pos < 0)
            return 0;
        edt->pvirfPtr[at] = pos;
    }
    w->cls = cls;
    w->table = edt->pvirfPtr[at];
    w->group = at + 2;
    w->lastOffset = -1;
    w->ownDone = 0;
    w->row = w->end = 0;
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    if (is_entry(edt, first, stop)) {
        w->row = QV_VAR_FIELD(edt, first, VAR_BASE_begin, int);
        w->end = QV_VAR_FIELD(edt, first, VAR_BASE_end, int);
        if (w->row < 0 || w->end > edt->vircnt || w->end < w->row)
            w->row = w->end = 0;
    }
    return 1;
}

/* The next table pointer: its offset in the object, its group and its
 * table; 0 after the last. */
static int walk_next(QVPP *edt, TABLE_WALK *w, int *offset, int *group, int *table)
{
    int found = -1;
    if (!w->ownDone) {
        w->ownDone = 1;
        if (IS_PARA_STATE(edt, w->cls, QV_VSTATE_first_vir) && edt->pvirfPtr[w->group] > 0) {
            SET_PARA_STATE(edt, w->cls, QV_VSTATE_has_viraddr);
            found = 0;
        }
    }
    while (found < 0 && w->row < w->end && w->group < edt->virfcnt && edt->pvirfPtr[w->group] > 0) {
        VIR_DAT *r = edt->pvirBuf + w->row++;
        if (!cls_record_ok(edt, r->varParapos) || !IS_PARA_STATE(edt, r->varParapos, QV_VSTATE_first_vir))
            continue;
        SET_PARA_STATE(edt, r->varParapos, QV_VSTATE_has_viraddr);
        if (r->virpos != w->lastOffset)
            found = r->virpos;
    }
    if (found < 0)
        return 0;
    *offset = found;
    *group = w->group;
    *table = w->table;
    w->table += 4 * (edt->pvirfPtr[w->group] / 2);
    w->group += 1 + edt->pvirfPtr[w->group];
    w->lastOffset = found;
    return 1;
}

static void set_up_pointers(QVPP *edt, int cls, QV_BUFFER *code, int objectPos, int inRegister,
                            int depth)
{
    if (depth > 32)
        return;
    TABLE_WALK w;
    int offset, group, table;
    if (walk_start(edt, cls, &w))
        while (walk_next(edt, &w, &offset, &group, &table))
            store_vtable_pointer(edt, table, offset, code, objectPos, inRegister);
    /* Members of class type get their own pointers. An array member's
     * element type is its type record (VAR_FuncRetPos); type records and
     * nested classes among the members are no objects. */
    int first, stop;
    if (!cls_member_range(edt, cls, &first, &stop))
        return;
    for (int m = first; cls_member_next(edt, m, stop); m += THIS_ITEM_LEN(edt, m)) {
        VAR_HEAD *h = QV_var_head(edt, m);
        if (h->type >= QV_VAR_classbase || (h->state & (QV_VSTATE_function | QV_VSTATE_static)))
            continue;
        int mc = 0, count = 1;
        if (h->type == QV_VAR_array) {
            if (!cls_record_ok(edt, h->funcRet))
                continue;
            VAR_HEAD *a = QV_var_head(edt, h->funcRet);
            if (a->stars || !cls_is_class_kind(a->baseType))
                continue;
            mc = cls_class_of(edt, a->structPos ? a->structPos : h->structPos);
        } else if (!h->stars && cls_is_class_kind(h->baseType)) {
            mc = cls_class_of(edt, h->structPos);
        }
        if (!mc || mc == cls || (QV_VAR_FIELD(edt, mc, VAR_HASVIRTUALpos, unsigned char) == 0 &&
                                 !IS_PARA_STATE(edt, mc, QV_VSTATE_class_hasvir)))
            continue;
        int elemSize = QV_get_SIZE_pos(edt, mc);
        if (h->type == QV_VAR_array && elemSize > 0)
            count = h->size / elemSize;
        if (count > MEMBER_ARRAY_MAX) {
            cls_unsupported(edt, "array of objects with virtual functions", LOC_MEMBER_ARRAY);
            continue;
        }
        /* every element of a member array, first to last */
        int offset = h->value;
        for (int i = 0; i < count; i++)
            set_up_pointers(edt, mc, code, objectPos + offset + i * elemSize, inRegister, depth + 1);
    }
}

/* 1 when the group at g holds func. */
static int group_holds(QVPP *edt, int g, int func)
{
    int n = edt->pvirfPtr[g];
    for (int k = 0; k < n / 2 && g + 1 + 2 * k < edt->virfcnt; k++)
        if (edt->pvirfPtr[g + 1 + 2 * k] == func)
            return 1;
    return 0;
}

int find_function_tables(QVPP *edt, int classRecord, int func, int *offsets, int *tables, int max)
{
    TABLE_WALK w;
    int offset, group, table, n = 0;
    if (edt->compile_unused || !walk_start(edt, cls_class_of(edt, classRecord), &w))
        return 0;
    while (n < max && walk_next(edt, &w, &offset, &group, &table))
        if (offset != 0 && group_holds(edt, group, func)) {
            offsets[n] = offset;
            tables[n++] = table;
        }
    return n;
}

void init_vtable_pointers(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos, int addrVar)
{
    if (edt->compile_unused)
        return;
    int cls = cls_class_of(edt, classRecord);
    if (!cls)
        return;
    if (addrVar) {
        emit_var_address(edt, code, addrVar);
        emit_op(edt, code, QV_CODE_iload);
        emit_op(edt, code, QV_CODE_popecx);
        set_up_pointers(edt, cls, code, objectPos, 1, 0);
        return;
    }
    set_up_pointers(edt, cls, code, objectPos, 0, 0);
}

int find_pure_slot(QVPP *edt, int classRecord)
{
    int at = list_of(edt, cls_class_of(edt, classRecord));
    if (at < 0)
        return 0;
    for (int p = at + 2; p < edt->virfcnt && edt->pvirfPtr[p] > 0; p += 1 + edt->pvirfPtr[p])
        for (int k = 0; k < edt->pvirfPtr[p] / 2 && p + 1 + 2 * k < edt->virfcnt; k++) {
            int f = edt->pvirfPtr[p + 1 + 2 * k];
            if (cls_record_ok(edt, f) && IS_PARA_STATE(edt, f, QV_VSTATE_purevirtual))
                return f;
        }
    return 0;
}
