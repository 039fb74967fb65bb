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
 * front, whose pointer is inserted before the bases and members. A virtual
 * base's groups are taken once, however many bases lead to it; an
 * overrider found in a later copy replaces the earlier function when its
 * class derives from the earlier one's.
 *
 * In static data each group's slots are preceded by hidden words, so that
 * the table pointer still addresses slot 0:
 *
 *     table[-3-k]  this adjustment of slot k: offset of the group's
 *                  subobject minus that of the slot function's class
 *     table[-2]    minus the offset of the group's subobject in the object
 *     table[-1]    the class descriptor: n, then n pairs {class record,
 *                  offset in the object; -1 ambiguous, -2 not public}
 *
 * Calls through a slot of a COM interface (a class with a uuid) read no
 * adjustment, as the system's do; such a slot whose overrider takes another
 * subobject holds the position of an adjustor written after the tables.
 *
 * A class with virtual bases also gets its virtual-base tables, one per
 * distinct position of a virtual-base table pointer in the object (its own
 * first, then per base row with virtual bases), each indexed like the
 * virtual bases of the class that owns that pointer: 0, then per virtual
 * base its offset minus the pointer's position. Before each such table lie
 * one word per class sharing its pointer (table[-1] for the class that
 * reserved it, table[-2] for the one sharing it from that class, ...): the
 * first table of that class's tables written for its place in this object,
 * which its constructor and destructor store while the object is not yet
 * (or no longer) of the larger class, so that their virtual calls reach
 * their own class's overriders.
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/decl/static_data.h"
#include "compiler/decl/function_def.h"
#include "compiler/expr/emit.h"
#include "compiler/decl/lifetime.h"
#include "compiler/expr/pending.h"

enum { LOC_TABLE_LIST = 19325 };

/* Elements of an array whose table pointers are stored one by one; longer
 * arrays are walked in a loop when a frame is at hand for its slots. */
#define UNROLLED_ELEMENTS 4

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

/* The table pointers of an object of cls, in group order. */
typedef struct TABLE_GROUP {
    int offset;         /* of the pointer in the object */
    int owner;          /* class whose subobject holds it */
    int container;      /* the virtual base holding that subobject, 0 */
} TABLE_GROUP;

static int class_row_range(QVPP *edt, int cls, int *b, int *e)
{
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    *b = *e = 0;
    if (!is_entry(edt, first, stop))
        return 0;
    *b = QV_VAR_FIELD(edt, first, VAR_BASE_begin, int);
    *e = QV_VAR_FIELD(edt, first, VAR_BASE_end, int);
    if (*b < 0 || *e > edt->vircnt || *e < *b)
        *b = *e = 0;
    return *e > *b;
}

/* The most table pointers (of either kind) an object of cls can have:
 * its own and one per base row. */
static int pointer_capacity(QVPP *edt, int cls)
{
    int b, e;
    class_row_range(edt, cls, &b, &e);
    return 1 + (e - b);
}

static TABLE_GROUP *alloc_groups(QVPP *edt, int cls)
{
    TABLE_GROUP *g = (TABLE_GROUP *)malloc(sizeof(TABLE_GROUP) * (size_t)pointer_capacity(edt, cls));
    if (!g)
        QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
    return g;
}

/* Fills out, which holds pointer_capacity(cls) groups. */
static int table_groups(QVPP *edt, int cls, TABLE_GROUP *out)
{
    int n = 0, last = -1;
    if (IS_PARA_STATE(edt, cls, QV_VSTATE_first_vir)) {
        out[n].offset = 0;
        out[n].owner = cls;
        out[n].container = 0;
        n++;
        last = 0;
    }
    int b, e;
    class_row_range(edt, cls, &b, &e);
    for (int i = b; i < e; i++) {
        VIR_DAT *r = edt->pvirBuf + i;
        if (!cls_record_ok(edt, r->varParapos) || !IS_PARA_STATE(edt, r->varParapos, QV_VSTATE_first_vir) ||
            r->virpos == last)
            continue;
        out[n].offset = r->virpos;
        out[n].owner = r->varParapos;
        out[n].container = r->is_virtual ? r->varParapos
                         : virtual_base_at(edt, cls, find_virtual_base_index(edt, cls, r->varParapos));
        n++;
        last = r->virpos;
    }
    return n;
}

/* The offset of the subobject of class c in an object of cls, -1 when it
 * has no one subobject. */
static int subobject_offset(QVPP *edt, int cls, int c)
{
    if (c == cls)
        return 0;
    int v = virtual_base_offset(edt, cls, c);
    if (v >= 0)
        return v;
    int b, e;
    class_row_range(edt, cls, &b, &e);
    for (int i = b; i < e; i++)
        if (edt->pvirBuf[i].varParapos == c)
            return edt->pvirBuf[i].same_num ? -1 : edt->pvirBuf[i].virpos;
    return -1;
}

/* A class's tables written for its subobject at offset at of a complete
 * object of class whole (the tables its constructor and destructor give
 * that part); offsets are then relative to the subobject. */
typedef struct PLACE {
    int whole;
    int at;
} PLACE;

/* The virtual base of cls that holds the subobject of c, 0 when c lies in
 * cls's non-virtual part. */
static int container_of(QVPP *edt, int cls, int c)
{
    if (c == cls || !IS_PARA_STATE(edt, cls, QV_VSTATE_virclass))
        return 0;
    int k = find_virtual_base_index(edt, cls, c);
    return k > 0 ? virtual_base_at(edt, cls, k) : 0;
}

/* An offset in an object of cls (in its virtual base vb, 0: in the
 * non-virtual part) moved to the place. */
static int place_offset(QVPP *edt, int cls, const PLACE *pl, int off, int vb)
{
    if (!pl || !vb || off < 0)
        return off;
    return virtual_base_offset(edt, pl->whole, vb) - pl->at + off - virtual_base_offset(edt, cls, vb);
}

int find_table_pointer(QVPP *edt, int cls, int *container)
{
    *container = 0;
    if (list_of(edt, cls) < 0)
        return -1;
    TABLE_GROUP *groups = alloc_groups(edt, cls);
    if (!groups)
        return -1;
    int n = table_groups(edt, cls, groups), at = -1;
    for (int i = 0; i < n && at < 0; i++)
        if (!groups[i].container)
            at = groups[i].offset;
    if (at < 0 && n > 0) {
        int base = virtual_base_offset(edt, cls, groups[0].container);
        if (base >= 0) {
            *container = groups[0].container;
            at = groups[0].offset - base;
        }
    }
    free(groups);
    return at;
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

/* The convention bits of a function record (none: cdecl, this in ecx). */
static unsigned int call_convention(QVPP *edt, int funcRecord)
{
    return GET_PARA_STATE(edt, funcRecord) & (QV_VSTATE_stdcall | QV_VSTATE_fastcall);
}

/* Overrides the pairs of work that member matches; 1 when any. A member
 * may fill slots of several groups: a call through any of them moves the
 * object to the member's subobject by the slot's adjustment. */
static int override_pairs(QVPP *edt, INT_LIST *work, int member)
{
    int hit = 0;
    int name = QV_PARA_NAME(edt, member);
    unsigned int cv = GET_PARA_STATE(edt, member) & QV_VSTATE_func_const;
    int p = 0;
    while (p < work->n && work->v[p] > 0) {
        int n = work->v[p];
        for (int k = 0; k < n / 2 && p + 2 + 2 * k < work->n; k++) {
            int f = work->v[p + 1 + 2 * k];
            if (!cls_record_ok(edt, f) || QV_PARA_NAME(edt, f) != name ||
                (GET_PARA_STATE(edt, f) & QV_VSTATE_func_const) != cv)
                continue;
            /* a destructor overrides the base's virtual destructor whatever
             * its record's type says */
            if (name == QV_KEYW_DESTRUCTOR || compare_function_signatures(edt, member, f, 0) == 0) {
                /* the slot is called in the overridden function's convention */
                if (name != QV_KEYW_DESTRUCTOR && call_convention(edt, member) != call_convention(edt, f))
                    QV_compile_err(2555, edt, member, f, 0, 0, QV_LINE_ERR);
                /* a destructor finds its object from the table it was
                 * called through (virtual_destructors.cpp) */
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

/* The work-list start of the group copied for the subobject {container,
 * owner}, -1 when none was. */
static int find_group_key(const INT_LIST *keys, int container, int owner)
{
    for (int i = 0; i + 2 < keys->n; i += 3)
        if (keys->v[i + 1] == container && keys->v[i + 2] == owner)
            return keys->v[i];
    return -1;
}

/* A second copy of a virtual base's group: a pair whose function is an
 * overrider from a class derived from the first copy's one wins. */
static void merge_group(QVPP *edt, INT_LIST *work, int at, const int *group)
{
    int n = work->v[at];
    if (n != group[0] || at + n >= work->n)
        return;
    for (int k = 0; k < n / 2; k++) {
        int mine = work->v[at + 1 + 2 * k], theirs = group[1 + 2 * k];
        if (mine == theirs || !cls_record_ok(edt, theirs) || !cls_record_ok(edt, mine))
            continue;
        int cm = QV_Get_STRUCT_parent(edt, mine), ct = QV_Get_STRUCT_parent(edt, theirs);
        if (ct != cm && is_base_class(edt, ct, cm))
            work->v[at + 1 + 2 * k] = theirs;
    }
}

void add_base_table_list(QVPP *edt, int cls)
{
    if (!cls_record_ok(edt, cls) || list_of(edt, cls) >= 0)
        return;
    if (edt->virfcnt + 3 > edt->virfLen &&
        !QV_growRealloc(&edt->pvirfPtr, edt->virfcnt, &edt->virfLen, 16384, 4, 16384)) {
        QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
        QV_VAR_FIELD(edt, cls, VAR_LastPos, int) = -1;
        return;
    }
    int at = edt->virfcnt;
    edt->pvirfPtr[at] = -1;
    edt->pvirfPtr[at + 1] = -1;
    edt->pvirfPtr[at + 2] = -1;
    edt->virfcnt = at + 3;
    QV_VAR_FIELD(edt, cls, VAR_LastPos, int) = at;
}

void build_virtual_table(QVPP *edt, int cls, int pointerSize, int *classSize)
{
    if (!cls_record_ok(edt, cls))
        return;
    QV_VAR_FIELD(edt, cls, VAR_HASVIRTUALpos, unsigned char) = (unsigned char)pointerSize;
    if (pointerSize)
        SET_PARA_STATE(edt, cls, QV_VSTATE_class_hasvir);
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    INT_LIST work = { NULL, 0, 0 }, fresh = { NULL, 0, 0 }, keys = { NULL, 0, 0 };
    int firstBaseAt = -1, ok = 1;
    for (int m = first; ok && is_entry(edt, m, stop); m += THIS_ITEM_LEN(edt, m)) {
        int base = entry_base(edt, m);
        int at = list_of(edt, base);
        if (at < 0)
            continue;
        int virt = IS_PARA_STATE(edt, m, QV_VSTATE_virtual) != 0;
        if (firstBaseAt < 0 && !virt)
            firstBaseAt = work.n;
        TABLE_GROUP *groups = alloc_groups(edt, base);
        if (!groups) {
            ok = 0;
            break;
        }
        int count = table_groups(edt, base, groups);
        int g = 0;
        for (int p = at + 2; ok && p < edt->virfcnt && edt->pvirfPtr[p] > 0; g++) {
            int n = edt->pvirfPtr[p];
            if (p + 1 + n > edt->virfcnt)
                break;
            int container = g < count ? (groups[g].container ? groups[g].container : virt ? base : 0) : 0;
            int owner = g < count ? groups[g].owner : 0;
            int same = container ? find_group_key(&keys, container, owner) : -1;
            if (same >= 0)
                merge_group(edt, &work, same, edt->pvirfPtr + p);
            else
                ok = list_push(&keys, work.n) && list_push(&keys, container) && list_push(&keys, owner);
            for (int q = p; ok && same < 0 && q <= p + n; q++)
                ok = list_push(&work, edt->pvirfPtr[q]);
            p += 1 + n;
        }
        free(groups);
    }
    free(keys.v);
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
            move_vbptr_reservation(edt, cls, pointerSize);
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

/* Writes the class descriptor of cls (itself and every base class that
 * has one subobject in it) at the end of static data; its position. */
static int write_class_descriptor(QVPP *edt, int cls, const PLACE *pl)
{
    int b, e;
    class_row_range(edt, cls, &b, &e);
    int n = 1 + (e - b);
    int pos = (edt->qv_vapstatic + 3) & ~3;
    if (!reserve_static_data(edt, 4 + 8 * n + 4))
        return -1;
    int cursor = pos + 4, written = 0;
    for (int i = -1; i < e - b; i++) {
        int c = i < 0 ? cls : edt->pvirBuf[b + i].varParapos;
        int seen = 0;
        for (int j = b; j < b + i && !seen; j++)
            seen = edt->pvirBuf[j].varParapos == c;
        if (seen)
            continue;
        int off = place_offset(edt, cls, pl, subobject_offset(edt, cls, c), container_of(edt, cls, c));
        if (off >= 0 && c != cls && base_access_blocked(edt, cls, c, 0))
            off = -2;
        write_static_word(edt, cursor, c, QV_FIXUP_NONE);
        write_static_word(edt, cursor + 4, off, QV_FIXUP_NONE);
        cursor += 8;
        written++;
    }
    write_static_word(edt, pos, written, QV_FIXUP_NONE);
    edt->qv_vapstatic = cursor;
    return pos;
}

/* A slot's function without code yet: a row for the check at the end of
 * the compilation (C4904 when it never gets a body), at the current file
 * and line; a pure one's C4259. */
static void note_table_function(QVPP *edt, int f)
{
    /* the code of a function nothing uses is not kept: its tables ask for nothing */
    if (edt->compile_unused || GET_PARA_VALUE(edt, f) != QV_VAR_NOT_DEFINED)
        return;
    if (!edt->vfunc_ptr)
        edt->vfunc_cnt = edt->vfunc_len = 0;
    if (edt->vfunc_cnt >= edt->vfunc_len) {
        int len = edt->vfunc_len + 64;
        vFuncDATA *rows = (vFuncDATA *)realloc(edt->vfunc_ptr, sizeof(vFuncDATA) * (size_t)len);
        if (!rows) {
            QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
            return;
        }
        edt->vfunc_ptr = rows;
        edt->vfunc_len = len;
    }
    vFuncDATA *row = &edt->vfunc_ptr[edt->vfunc_cnt++];
    row->varParapos = f;
    row->fileNo = edt->qv_headCurrentNo;
    row->lineNo = edt->lineNo;
}

void note_pure_function_use(QVPP *edt, int funcRecord)
{
    if (edt->compile_unused || edt->nowr_warn || !cls_record_ok(edt, funcRecord) ||
        !IS_PARA_STATE(edt, funcRecord, QV_VSTATE_purevirtual))
        return;
    for (int i = 0; i < edt->vfunc_cnt && edt->vfunc_ptr; i++)
        if (edt->vfunc_ptr[i].varParapos == funcRecord)
            return;
    note_table_function(edt, funcRecord);
}

/* An adjustor: the move thunk (vcall_thunks.cpp) a COM interface's slot
 * holds when its overrider takes another subobject of the object (a class
 * implementing interfaces at a second base). The system and the compiled
 * program call the slot with the interface's subobject as the first stack
 * argument, or in ecx for a member without a convention. */
enum { ADJUSTOR_SIZE = MOVE_THUNK_SIZE };
typedef struct {
    int slot;           /* static position of the slot */
    int at;             /* static position of the adjustor */
    int function;       /* the overrider's record */
    int adjustment;     /* subtracted from the object pointer */
    int thisOnStack;    /* 1: the object is the first stack argument */
} ADJUSTOR;

static int adjustor_of_slot(const ADJUSTOR *list, int count, int slot)
{
    for (int i = 0; i < count; i++)
        if (list[i].slot == slot)
            return i;
    return -1;
}

/* Writes the adjustor at its place (its slot already points there). */
static void write_adjustor(QVPP *edt, const ADJUSTOR *a)
{
    write_move_thunk(edt, a->at, a->function, a->adjustment, a->thisOnStack);
    note_table_function(edt, a->function);
}

/* Writes the function tables of the class at the end of static data (the
 * first set-up), each after its hidden words; the position of the first
 * table's slot 0. */
static int write_function_tables(QVPP *edt, int cls, int at, const TABLE_GROUP *groups, int count,
                                 const PLACE *pl)
{
    int desc = write_class_descriptor(edt, cls, pl);
    if (desc < 0)
        return -1;
    int pos = (edt->qv_vapstatic + 3) & ~3;
    int words = 0, slotCount = 0;
    for (int p = at + 2; p < edt->virfcnt && edt->pvirfPtr[p] > 0; p += 1 + edt->pvirfPtr[p]) {
        words += edt->pvirfPtr[p] + 2;
        slotCount += edt->pvirfPtr[p] / 2;
    }
    /* Room for an adjustor per slot at most. */
    if (!reserve_static_data(edt, 4 * words + 4 + ADJUSTOR_SIZE * slotCount))
        return -1;
    ADJUSTOR *adjustors = (ADJUSTOR *)malloc(sizeof(ADJUSTOR) * (slotCount > 0 ? slotCount : 1));
    if (!adjustors) {
        QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    int adjustorCount = 0;
    int cursor = pos, first = -1, g = 0;
    for (int p = at + 2; p < edt->virfcnt && edt->pvirfPtr[p] > 0; p += 1 + edt->pvirfPtr[p], g++) {
        int n = edt->pvirfPtr[p];
        int slots = n / 2;
        int groupOffset = g < count ? place_offset(edt, cls, pl, groups[g].offset, groups[g].container) : 0;
        int table = cursor + 4 * (slots + 2);
        if (first < 0)
            first = table;
        for (int k = 0; k < slots && p + 1 + 2 * k < edt->virfcnt; k++) {
            int f = edt->pvirfPtr[p + 1 + 2 * k];
            int fc = cls_record_ok(edt, f) ? QV_Get_STRUCT_parent(edt, f) : 0;
            int fo = fc ? place_offset(edt, cls, pl, subobject_offset(edt, cls, fc), container_of(edt, cls, fc))
                        : -1;
            int adjustment = fo >= 0 ? groupOffset - fo : 0;
            write_static_word(edt, table - 12 - 4 * k, adjustment, QV_FIXUP_NONE);
            // Calls through a COM interface (a class with a uuid) read no
            // adjustment: an overrider that takes another subobject is
            // entered through an adjustor.
            int intro = p + 2 + 2 * k < edt->virfcnt ? edt->pvirfPtr[p + 2 + 2 * k] : 0;
            // A destructor moves its object back itself (virtual_destructors.cpp).
            if (adjustment == 0 || !cls_record_ok(edt, intro) || QV_get_GUIDpos(edt, intro) == 0 ||
                !cls_record_ok(edt, f) || IS_PARA_STATE(edt, f, QV_VSTATE_purevirtual) ||
                QV_GET_PARA_NAME(edt, f) == QV_KEYW_DESTRUCTOR || adjustorCount >= slotCount)
                continue;
            adjustors[adjustorCount].slot = table + 4 * k;
            adjustors[adjustorCount].at = pos + 4 * words + ADJUSTOR_SIZE * adjustorCount;
            adjustors[adjustorCount].function = f;
            adjustors[adjustorCount].thisOnStack = takes_this_on_stack(edt, f);
            adjustors[adjustorCount++].adjustment = adjustment;
        }
        write_static_word(edt, table - 8, -groupOffset, QV_FIXUP_NONE);
        write_static_word(edt, table - 4, desc, QV_FIXUP_DATA);
        cursor = table;
        for (int k = 0; k < slots && p + 1 + 2 * k < edt->virfcnt; k++, cursor += 4) {
            int f = edt->pvirfPtr[p + 1 + 2 * k];
            /* A pure function's slot stays 0. */
            if (!cls_record_ok(edt, f) || IS_PARA_STATE(edt, f, QV_VSTATE_purevirtual))
                continue;
            int a = adjustor_of_slot(adjustors, adjustorCount, cursor);
            if (a >= 0) {
                write_static_word(edt, cursor, adjustors[a].at, QV_FIXUP_DATA);
                continue;
            }
            QV_VAR_ATTR v;
            memset(&v, 0, sizeof v);
            v.varType = QV_VAR_int;
            v.varBaseType = QV_VAR_int;
            /* The tables stay when they are first set up inside an
             * unevaluated operand (sizeof(V(d))): the slot takes the
             * function's real position there too. */
            unsigned char unevaluated = edt->decltype_val;
            edt->decltype_val = 0;
            v.vInt = QV_compile_get_defpos(edt, f);
            edt->decltype_val = unevaluated;
            write_static_data(edt, QV_VAR_int, NULL, &v, cursor, 4, cursor, NULL, 0, QV_FIXUP_CODE);
            add_global_var_row(edt, cursor, 4, f, -1, 0);
            note_function_reference(edt, f);
            note_table_function(edt, f);
        }
    }
    for (int i = 0; i < adjustorCount; i++)
        write_adjustor(edt, &adjustors[i]);
    free(adjustors);
    edt->qv_vapstatic = cursor + ADJUSTOR_SIZE * adjustorCount;
    return first < 0 ? pos : first;
}

/* Stores a table address into the object at offset; with the object in
 * the register, objectPos is the offset of the (sub)object from it. */
static void store_pointer(QVPP *edt, int table, int offset, QV_BUFFER *code, int objectPos, int inRegister)
{
    if (inRegister)
        store_vtable_pointer(edt, table, objectPos + offset, code, 0, 1);
    else
        store_vtable_pointer(edt, table, offset, code, objectPos, 0);
}

/* The virtual-base table pointers of an object of cls: positions and the
 * classes whose virtual bases index their tables. */
static int base_table_pointers(QVPP *edt, int cls, int *at, int *owner, int max)
{
    int n = 0;
    int own = vbptr_offset(edt, cls);
    if (own < 0)
        return 0;
    at[n] = own;
    owner[n++] = cls;
    int b, e;
    class_row_range(edt, cls, &b, &e);
    for (int i = b; i < e && n < max; i++) {
        int c = edt->pvirBuf[i].varParapos;
        int m = vbptr_offset(edt, c);
        if (m < 0)
            continue;
        m += edt->pvirBuf[i].virpos;
        int seen = 0;
        for (int j = 0; j < n && !seen; j++)
            seen = at[j] == m;
        if (!seen) {
            at[n] = m;
            owner[n++] = c;
        }
    }
    return n;
}

static int count_virtual_bases(QVPP *edt, int cls)
{
    int k = 0;
    while (virtual_base_at(edt, cls, k + 1))
        k++;
    return k;
}

/* Steps from cls down to the class that reserved the virtual-base table
 * pointer cls uses: the word before that pointer's tables that leads to
 * cls's construction tables. */
static int pointer_depth(QVPP *edt, int cls)
{
    int d = 0;
    for (int c = vbptr_sharing_base(edt, cls); c && d < 63; c = vbptr_sharing_base(edt, c))
        d++;
    return d;
}

/* The function tables of c, whose virtual-base table pointer lies at m in
 * an object of cls, written for that subobject; the position of the first
 * table's slot 0, 0 when c has none or is cls itself. */
static int write_construction_tables(QVPP *edt, int cls, int c, int m)
{
    int list = c != cls ? list_of(edt, c) : -1;
    if (list < 0)
        return 0;
    TABLE_GROUP *groups = alloc_groups(edt, c);
    if (!groups)
        return 0;
    int count = table_groups(edt, c, groups);
    PLACE pl = { cls, m - vbptr_offset(edt, c) };
    int pos = write_function_tables(edt, c, list, groups, count, &pl);
    free(groups);
    return pos < 0 ? 0 : pos;
}

/* The static position of cls's virtual-base tables (the class's own
 * first), written at the first call; -1 when there are none. Before each
 * table lie one word per class sharing its pointer, from the one that
 * reserved it (nearest) outwards: the construction tables of that class
 * in this object (0 for none).
 * at and owner hold pointer_capacity(cls) entries. */
static int base_tables(QVPP *edt, int cls, int *at, int *owner, int *count)
{
    int list = QV_VAR_FIELD(edt, cls, VAR_LastPos, int);
    if (list < 0 || list + 3 > edt->virfcnt)
        return -1;
    int n = base_table_pointers(edt, cls, at, owner, pointer_capacity(edt, cls));
    *count = n;
    if (n <= 0)
        return -1;
    if (edt->pvirfPtr[list + 1] == -1) {
        int *blocks = (int *)calloc((size_t)n * 64, sizeof(int));
        if (!blocks) {
            QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
            return -1;
        }
        int words = 0;
        for (int i = 0; i < n; i++) {
            int d = pointer_depth(edt, owner[i]);
            for (int c = owner[i], t = d; c && t >= 0; c = vbptr_sharing_base(edt, c), t--)
                blocks[i * 64 + t] = write_construction_tables(edt, cls, c, at[i]);
            words += d + 2 + count_virtual_bases(edt, owner[i]);
        }
        int pos = (edt->qv_vapstatic + 3) & ~3;
        if (!reserve_static_data(edt, 4 * words + 4)) {
            free(blocks);
            return -1;
        }
        int cursor = pos, first = -1;
        for (int i = 0; i < n; i++) {
            for (int t = pointer_depth(edt, owner[i]); t >= 0; t--, cursor += 4)
                write_static_word(edt, cursor, blocks[i * 64 + t], blocks[i * 64 + t] ? QV_FIXUP_DATA : QV_FIXUP_NONE);
            if (first < 0)
                first = cursor;
            int k = count_virtual_bases(edt, owner[i]);
            write_static_word(edt, cursor, 0, QV_FIXUP_NONE);
            for (int j = 1; j <= k; j++) {
                int off = virtual_base_offset(edt, cls, virtual_base_at(edt, owner[i], j));
                write_static_word(edt, cursor + 4 * j, off - at[i], QV_FIXUP_NONE);
            }
            cursor += 4 * (k + 1);
        }
        free(blocks);
        edt->qv_vapstatic = cursor;
        edt->pvirfPtr[list + 1] = first;
    }
    return edt->pvirfPtr[list + 1];
}

int own_base_table(QVPP *edt, int classRecord)
{
    int cls = cls_class_of(edt, classRecord);
    if (!cls || !IS_PARA_STATE(edt, cls, QV_VSTATE_virclass))
        return -1;
    int *at = (int *)malloc(sizeof(int) * 2 * (size_t)pointer_capacity(edt, cls)), n = 0;
    if (!at) {
        QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
        return -1;
    }
    int table = base_tables(edt, cls, at, at + pointer_capacity(edt, cls), &n);
    free(at);
    return table;
}

/* Stores the virtual-base table pointers. */
static void set_base_table_pointers(QVPP *edt, int cls, QV_BUFFER *code, int objectPos, int inRegister)
{
    int cap = pointer_capacity(edt, cls), n = 0;
    int *at = (int *)malloc(sizeof(int) * 2 * (size_t)cap);
    if (!at) {
        QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    int *owner = at + cap;
    int table = base_tables(edt, cls, at, owner, &n);
    for (int i = 0; table >= 0 && i < n; i++) {
        store_pointer(edt, table, at[i], code, objectPos, inRegister);
        table += 4 * (1 + count_virtual_bases(edt, owner[i]));
        if (i + 1 < n)
            table += 4 * (1 + pointer_depth(edt, owner[i + 1]));
    }
    free(at);
}

/* The table pointers of an object of cls with the static positions of
 * their tables (written at the first set-up) and their groups in pvirfPtr;
 * their count, -1 when the tables cannot be written. */
static int table_positions(QVPP *edt, int cls, TABLE_GROUP *groups, int *tables, int *groupAt)
{
    int at = list_of(edt, cls);
    if (at < 0)
        return 0;
    int count = table_groups(edt, cls, groups);
    if (edt->pvirfPtr[at] == -1) {
        int pos = write_function_tables(edt, cls, at, groups, count, NULL);
        if (pos < 0)
            return -1;
        edt->pvirfPtr[at] = pos;
    }
    int table = edt->pvirfPtr[at];
    int g = 0;
    for (int p = at + 2; p < edt->virfcnt && edt->pvirfPtr[p] > 0 && g < count;
         p += 1 + edt->pvirfPtr[p], g++) {
        tables[g] = table;
        groupAt[g] = p;
        /* the next table follows its header: one word per slot, then two */
        int next = p + 1 + edt->pvirfPtr[p];
        table += 4 * (edt->pvirfPtr[p] / 2);
        if (next < edt->virfcnt && edt->pvirfPtr[next] > 0)
            table += 4 * (edt->pvirfPtr[next] / 2 + 2);
    }
    return g;
}

/* Walks the table pointers of an object of cls: visit gets each one's
 * offset, group and table; the count visited, -1 on failure. */
typedef struct TABLE_VISIT {
    TABLE_GROUP *groups;
    int *tables;
    int *groupAt;
} TABLE_VISIT;

/* Fills v (its arrays allocated here, freed by end_visit); -1 on
 * failure, with nothing left allocated. */
static int visit_tables(QVPP *edt, int cls, TABLE_VISIT *v)
{
    int cap = pointer_capacity(edt, cls);
    v->groups = alloc_groups(edt, cls);
    v->tables = (int *)malloc(sizeof(int) * 2 * (size_t)cap);
    if (!v->groups || !v->tables) {
        if (v->groups && !v->tables)
            QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
        free(v->groups);
        free(v->tables);
        v->groups = NULL;
        v->tables = NULL;
        return -1;
    }
    v->groupAt = v->tables + cap;
    int n = table_positions(edt, cls, v->groups, v->tables, v->groupAt);
    if (n < 0) {
        free(v->groups);
        free(v->tables);
        v->groups = NULL;
        v->tables = NULL;
    }
    return n;
}

static void end_visit(TABLE_VISIT *v)
{
    free(v->groups);
    free(v->tables);
    v->groups = NULL;
    v->tables = NULL;
}

static void set_up_pointers(QVPP *edt, int cls, QV_BUFFER *code, int objectPos, int inRegister,
                            int *frame, int depth);

/* The address of the object at objectPos (from the register, or a
 * variable position) plus offset, pushed. */
static void push_object_at(QVPP *edt, QV_BUFFER *code, int objectPos, int inRegister, int offset)
{
    if (inRegister) {
        emit_pushecx(edt, code, objectPos + offset);
    } else if (QV_is_value_arg((unsigned int)objectPos)) {
        emit_var_address(edt, code, objectPos);
        emit_op(edt, code, QV_CODE_iload);
        if (offset)
            emit_add_constant(edt, code, offset);
    } else {
        emit_var_address(edt, code, objectPos + offset);
    }
}

/* The pointers of count objects of cls, elemSize bytes apart from
 * objectPos + offset: one by one, or in a loop over the register (which
 * is given back its value afterwards). */
static void set_up_elements(QVPP *edt, int cls, QV_BUFFER *code, int objectPos, int inRegister,
                            int *frame, int depth, int offset, int elemSize, int count)
{
    if (count <= UNROLLED_ELEMENTS || !frame) {
        for (int i = 0; i < count; i++)
            set_up_pointers(edt, cls, code, objectPos + offset + i * elemSize, inRegister, frame,
                            depth + 1);
        return;
    }
    int saved = 0;
    if (inRegister) {
        emit_pushecx(edt, code, 0);
        saved = spill_int_to_temp(edt, code, frame);
    }
    push_object_at(edt, code, objectPos, inRegister, offset);
    int pointerSlot = 0, counterSlot = 0, loopStart = 0;
    emit_array_loop_head(edt, frame, code, &pointerSlot, &counterSlot, &loopStart, count);
    set_up_pointers(edt, cls, code, 0, 1, frame, depth + 1);
    emit_array_loop_tail(edt, code, pointerSlot, counterSlot, elemSize, loopStart);
    if (inRegister) {
        emit_var_address(edt, code, saved);
        emit_op(edt, code, QV_CODE_iload);
        emit_op(edt, code, QV_CODE_popecx);
    }
}

static void set_up_pointers(QVPP *edt, int cls, QV_BUFFER *code, int objectPos, int inRegister,
                            int *frame, int depth)
{
    if (depth > 32)
        return;
    if (list_of(edt, cls) >= 0) {
        TABLE_VISIT v;
        int n = visit_tables(edt, cls, &v);
        if (n < 0)
            return;
        for (int g = 0; g < n; g++) {
            SET_PARA_STATE(edt, v.groups[g].owner, QV_VSTATE_has_viraddr);
            store_pointer(edt, v.tables[g], v.groups[g].offset, code, objectPos, inRegister);
        }
        end_visit(&v);
    }
    if (IS_PARA_STATE(edt, cls, QV_VSTATE_virclass))
        set_base_table_pointers(edt, cls, code, objectPos, inRegister);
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
        /* every element of a member array, first to last */
        set_up_elements(edt, mc, code, objectPos, inRegister, frame, depth, h->value, elemSize, count);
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
    int cls = cls_class_of(edt, classRecord);
    if (edt->compile_unused || !cls || list_of(edt, cls) < 0)
        return 0;
    TABLE_VISIT v;
    int count = visit_tables(edt, cls, &v), n = 0;
    for (int g = 0; g < count && n < max; g++)
        if (v.groups[g].offset != 0 && group_holds(edt, v.groupAt[g], func)) {
            offsets[n] = v.groups[g].offset;
            tables[n++] = v.tables[g];
        }
    end_visit(&v);
    return n;
}

void init_table_pointers_in_frame(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos,
                                  int addrVar, int *frame)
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
        set_up_pointers(edt, cls, code, objectPos, 1, frame, 0);
        return;
    }
    set_up_pointers(edt, cls, code, objectPos, 0, frame, 0);
}

void init_vtable_pointers(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos, int addrVar)
{
    init_table_pointers_in_frame(edt, classRecord, code, objectPos, addrVar, NULL);
}

void init_element_table_pointers(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos,
                                 int elemSize, int count, int *frame)
{
    int cls = cls_class_of(edt, classRecord);
    if (!cls || edt->compile_unused)
        return;
    set_up_elements(edt, cls, code, objectPos, 0, frame, -1, 0, elemSize, count);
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

int table_pointer_offsets(QVPP *edt, int classRecord, int *offsets, int max)
{
    int cls = cls_class_of(edt, classRecord);
    if (!cls || list_of(edt, cls) < 0)
        return 0;
    TABLE_VISIT v;
    int count = visit_tables(edt, cls, &v), n = 0;
    for (int g = 0; g < count && n < max; g++)
        offsets[n++] = v.groups[g].offset;
    end_visit(&v);
    return n;
}

void emit_construction_tables(QVPP *edt, int classRecord, QV_BUFFER *code)
{
    int cls = cls_class_of(edt, classRecord);
    int at = cls ? list_of(edt, cls) : -1;
    int vb = cls ? vbptr_offset(edt, cls) : -1;
    if (at < 0 || vb < 0 || edt->compile_unused)
        return;
    TABLE_GROUP *groups = alloc_groups(edt, cls);
    if (!groups)
        return;
    int count = table_groups(edt, cls, groups);
    int depth = pointer_depth(edt, cls);
    /* The tables lie as write_function_tables puts them: each after its
     * hidden words. */
    int rel = 0, g = 0;
    for (int p = at + 2; p < edt->virfcnt && edt->pvirfPtr[p] > 0 && g < count;
         p += 1 + edt->pvirfPtr[p], g++) {
        push_current_this(edt, code, 0);
        emit_add_constant(edt, code, vb);
        emit_op(edt, code, QV_CODE_iload);
        emit_add_constant(edt, code, -4 * (1 + depth));
        emit_op(edt, code, QV_CODE_iload);
        emit_add_constant(edt, code, rel);
        int cont = groups[g].container;
        int k = cont ? find_virtual_base_index(edt, cls, cont) : 0;
        if (k > 0) {
            emit_virtual_base_adjust(edt, cls, code, k, cont, NULL);
            emit_add_constant(edt, code, groups[g].offset - virtual_base_offset(edt, cls, cont));
        } else {
            push_current_this(edt, code, 0);
            emit_add_constant(edt, code, groups[g].offset);
        }
        emit_op(edt, code, QV_CODE_istore);
        emit_op(edt, code, QV_CODE_pop);
        int next = p + 1 + edt->pvirfPtr[p];
        rel += 4 * (edt->pvirfPtr[p] / 2);
        if (next < edt->virfcnt && edt->pvirfPtr[next] > 0)
            rel += 4 * (edt->pvirfPtr[next] / 2 + 2);
    }
    free(groups);
}

int base_table_pointer_offsets(QVPP *edt, int classRecord, int *offsets, int max)
{
    int cls = cls_class_of(edt, classRecord);
    if (!cls || !IS_PARA_STATE(edt, cls, QV_VSTATE_virclass))
        return 0;
    int cap = pointer_capacity(edt, cls);
    int *at = (int *)malloc(sizeof(int) * 2 * (size_t)cap);
    if (!at) {
        QV_compile_err(1111, edt, LOC_TABLE_LIST, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int n = base_table_pointers(edt, cls, at, at + cap, cap), k = 0;
    for (int i = 0; i < n && k < max; i++)
        offsets[k++] = at[i];
    free(at);
    return k;
}
