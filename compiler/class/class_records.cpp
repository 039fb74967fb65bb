/* class_records.cpp - the records of a class: the scope of a class being
 * defined, forward records and the STRUCTFILL rows that point them at the
 * definition, and the offsets of members reached through anonymous
 * aggregates.
 *
 * A class being defined is the last record of the table when its body
 * opens. Its head stays where it is and its members are appended directly
 * behind it, so that closing the body only has to write the length word and
 * the name behind them. Meanwhile the head reads, for a backward walk of the
 * table, as a separator followed by a record: its position word (the last
 * head word) holds -1 where a name word would stand, and the two words
 * before it hold a length of 40 and the class's name id, so that the walk
 * steps from the separator onto a record named like the class that starts
 * at the head. Both words are restored when the body closes.
 *
 *     head +36: 40 (VAR_GUIDpos)   +40: name id (VAR_nsIDpos)   +44: -1
 *     head +48: member records ... qv_stable_cnt
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

enum { LOC_FORWARD_ROW = 976 };

void open_class_scope(QVPP *edt, int rec, int nameId)
{
    QV_VAR_FIELD(edt, rec, VAR_nsIDpos, int) = nameId;
    QV_VAR_FIELD(edt, rec, VAR_GUIDpos, int) = 40;
    QV_VAR_FIELD(edt, rec, VAR_FILEpos, int) = QV_CLASS_BEING;
    QV_VAR_FIELD(edt, rec, VAR_EXDATApos, int) = 0;
    edt->qv_stable_cnt = rec + VAR_HEAD_SIZE;
    edt->qv_layer++;
}

int close_class_scope(QVPP *edt, int rec, int nameId, unsigned int posWord, int location)
{
    int ok = 1;
    int ex = edt->qv_stable_cnt - (rec + VAR_HEAD_SIZE);
    if (ex < 0)
        ex = 0;
    if (!cls_reserve_table(edt, 8, location)) {
        /* The trailer still fits where the record's own trailer stood. */
        ex = 0;
        ok = 0;
    }
    unsigned char *r = edt->qv_sTable + rec;
    precode_put_i32(r + VAR_HEAD_SIZE + ex, ex + 52);
    precode_put_i32(r + VAR_HEAD_SIZE + ex + 4, nameId);
    QV_VAR_FIELD(edt, rec, VAR_EXDATApos, int) = ex;
    QV_VAR_FIELD(edt, rec, VAR_FILEpos, unsigned int) = posWord;
    QV_VAR_FIELD(edt, rec, VAR_GUIDpos, int) = 0;
    QV_VAR_FIELD(edt, rec, VAR_nsIDpos, int) = edt->curNS;
    edt->qv_stable_cnt = rec + VAR_BLANK_HEAD + ex;
    if (edt->qv_layer > 0)
        edt->qv_layer--;
    return ok;
}

/* The record named nameId in the open layers (from the table's end, as many
 * layers as are open), or 0. */
static int find_in_open_layers(QVPP *edt, int nameId)
{
    int p = edt->qv_stable_cnt;
    int layers = edt->qv_layer;
    while (p > 8 && layers >= 0) {
        int name = *(int *)(edt->qv_sTable + p - 4);
        if (name == QV_KEYW_LAY_SEP) {
            if (--layers < 0)
                break;
            p -= 4;
            continue;
        }
        int len = *(int *)(edt->qv_sTable + p - 8);
        int start = p - 4 - len;
        if (len < 40 || start < 4)   /* 40: the head of a class being defined */
            break;
        if (name == nameId)
            return start;
        p = start;
    }
    return 0;
}

/* A forward record that may be taken again: an undefined class typedef
 * over itself. */
static int is_forward_record(QVPP *edt, int rec)
{
    return cls_record_ok(edt, rec) && cls_kind(edt, rec) == QV_VAR_typedef &&
           QV_VAR_FIELD(edt, rec, VAR_EDGEpos, unsigned char) == 0 && cls_struct(edt, rec) == rec;
}

int declare_forward_class(QVPP *edt, int nameId, int kind, int size, int scoped, int line)
{
    int rec = 0;
    if (edt->qv_layer > 0)
        rec = find_in_open_layers(edt, nameId);
    else if (cls_is_plain_name(nameId) && edt->qv_hashptr && nameId < edt->qv_hashptr->used)
        rec = QV_hashGetKey(edt->qv_hashptr, nameId);
    if (rec && !is_forward_record(edt, rec))
        rec = 0;
    int fresh = rec == 0;
    if (fresh) {
        rec = QV_compile_create_variable(edt, nameId, line, 0, 0);
        if (!rec)
            return 0;
    }
    VAR_HEAD *h = QV_var_head(edt, rec);
    h->type = QV_VAR_typedef;
    h->baseType = (unsigned char)kind;
    h->bitPos = 0;
    h->structPos = rec;
    h->size = size;
    if (scoped)
        h->state |= QV_VSTATE_enumclass;
    if (!fresh)
        return rec;
    if (edt->structFill_cnt + 1 > edt->structFill_len &&
        !QV_growRealloc(&edt->structFill_ptr, edt->structFill_cnt, &edt->structFill_len, 16,
                        sizeof(STRUCTFILL), 16)) {
        QV_compile_err(1111, edt, LOC_FORWARD_ROW, 0, 0, 0, QV_LINE_ERR);
        return rec;
    }
    STRUCTFILL *row = &edt->structFill_ptr[edt->structFill_cnt++];
    row->name_pos = nameId;
    row->mclassPos = rec;
    row->name_gpos = 0;
    return rec;
}

void resolve_struct_fill(QVPP *edt, int nameId, int classRecord, int keep)
{
    if (!cls_record_ok(edt, classRecord))
        return;
    int parent = QV_Get_STRUCT_parent(edt, classRecord);
    for (int i = edt->structFill_cnt - 1; i >= 0; i--) {
        STRUCTFILL *row = &edt->structFill_ptr[i];
        if (row->name_pos != nameId && (row->name_gpos == 0 || row->name_gpos != nameId))
            continue;
        int fwd = row->mclassPos;
        if (fwd == classRecord || !cls_record_ok(edt, fwd) || QV_Get_STRUCT_parent(edt, fwd) != parent)
            continue;
        QV_VAR_FIELD(edt, fwd, VAR_STRUCTpos, int) = classRecord;
        if (QV_PARA_NAME(edt, fwd) == QV_KEYW_CLASSBASE &&
            IS_PARA_STATE(edt, classRecord, QV_VSTATE_constructor)) {
            int owner = QV_VAR_FIELD(edt, fwd, VAR_STRUCTParentpos, int);
            if (cls_record_ok(edt, owner))
                SET_PARA_STATE(edt, owner, QV_VSTATE_constructor);
        }
        if (fwd < classRecord) {
            int nobody = QV_VAR_FIELD(edt, classRecord, VAR_class_nobodyPos, int);
            if (nobody < 0 || fwd < nobody)
                QV_VAR_FIELD(edt, classRecord, VAR_class_nobodyPos, int) = fwd;
        }
        if (!keep) {
            memmove(row, row + 1, (size_t)(edt->structFill_cnt - i - 1) * sizeof(STRUCTFILL));
            edt->structFill_cnt--;
        }
    }
}

void forget_forward_classes_from(QVPP *edt, int pos)
{
    int kept = 0;
    for (int i = 0; i < edt->structFill_cnt; i++)
        if (edt->structFill_ptr[i].mclassPos < pos)
            edt->structFill_ptr[kept++] = edt->structFill_ptr[i];
    edt->structFill_cnt = kept;
}

static void shift_members(QVPP *edt, int classRecord, int shift, int depth)
{
    if (depth > 64 || !cls_record_ok(edt, classRecord))
        return;
    int first = classRecord + VAR_HEAD_SIZE;
    int p = first + EXDATlen(edt, classRecord);
    while (p >= first + VAR_BLANK_HEAD) {
        int len = *(int *)(edt->qv_sTable + p - 8);
        int m = p - 4 - len;
        if (len < 52 || m < first)
            break;
        int name = *(int *)(edt->qv_sTable + p - 4);
        VAR_HEAD *h = QV_var_head(edt, m);
        int isData = h->type <= QV_VAR_classbase && !(h->state & (QV_VSTATE_function | QV_VSTATE_static));
        if (isData) {
            h->value += shift;
            if (name <= QV_KEYW_NO_NAME && cls_is_class_kind(h->baseType) && h->stars == 0) {
                int type = cls_class_of(edt, h->structPos);
                if (type && type != classRecord) {
                    SET_PARA_STATE(edt, type, QV_VSTATE_incflag);
                    shift_members(edt, type, (int)((unsigned int)h->value & 0x3FFFFFFFu), depth + 1);
                }
            }
        } else if (h->type == QV_VAR_typedef && cls_is_class_kind(h->baseType) && h->arrays == 0 &&
                   h->structPos == m && m != classRecord && h->bitPos != 0 &&
                   name > QV_KEYW_NO_NAME && !(h->state & QV_VSTATE_incflag)) {
            h->state |= QV_VSTATE_incflag;
            shift_members(edt, m, 0, depth + 1);
        }
        p = m;
    }
}

void fix_anonymous_member_offsets(QVPP *edt, int classRecord, int shift)
{
    shift_members(edt, classRecord, shift, 0);
}

/* Whether a member of cls or of an anonymous aggregate nested in it has
 * its own initializer. */
static int has_own_initializers(QVPP *edt, int cls)
{
    int first, stop;
    if (!cls_member_range(edt, cls, &first, &stop))
        return 0;
    for (int m = first; cls_member_next(edt, m, stop); m += THIS_ITEM_LEN(edt, m)) {
        VAR_HEAD *h = QV_var_head(edt, m);
        if (h->state & (QV_VSTATE_function | QV_VSTATE_static) || h->type >= QV_VAR_classbase)
            continue;
        if (QV_get_default_pos(edt, m) != 0)
            return 1;
        int inner = QV_GET_PARA_NAME(edt, m) <= QV_KEYW_NO_NAME ? member_object_class(edt, m) : 0;
        if (inner && inner != cls && has_own_initializers(edt, inner))
            return 1;
    }
    return 0;
}

int check_anonymous_aggregate(QVPP *edt, int cls)
{
    int first, stop;
    if (!cls_member_range(edt, cls, &first, &stop))
        return 0;
    for (int m = first; cls_member_next(edt, m, stop); m += THIS_ITEM_LEN(edt, m)) {
        int mc = member_object_class(edt, m);
        if (!mc || mc == cls)
            continue;
        const char *what = NULL;
        if (IS_PARA_STATE(edt, mc, QV_VSTATE_constructor) ||
            (QV_GET_PARA_NAME(edt, m) <= QV_KEYW_NO_NAME && has_own_initializers(edt, mc)))
            what = "member with constructor not allowed in anonymous aggregate";
        else if (IS_PARA_STATE(edt, mc, QV_VSTATE_destructor))
            what = "member with destructor not allowed in anonymous aggregate";
        if (what)
            QV_compile_err(2338, edt, (intptr_t)what, 0, 0, 0, QV_LINE_ERR);
    }
    if (cls_base_kind(edt, cls) == QV_VAR_union) {
        int given = 0;
        for (int m = first; cls_member_next(edt, m, stop); m += THIS_ITEM_LEN(edt, m))
            if (!(QV_var_head(edt, m)->state & (QV_VSTATE_function | QV_VSTATE_static)) &&
                QV_get_default_pos(edt, m) != 0)
                given++;
        if (given > 1)
            QV_compile_err(2338, edt, (intptr_t)"initializations for multiple members of an anonymous union", 0, 0,
                           0, QV_LINE_ERR);
    }
    return has_own_initializers(edt, cls);
}
