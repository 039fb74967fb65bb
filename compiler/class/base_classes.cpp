/* base_classes.cpp - base clauses, the base entries of a class, its
 * base-path rows and the queries run against them.
 *
 * The clause is read into BASE_ITEM rows (base class, access and virtual
 * bits), bases with virtual functions or virtual bases first, the others
 * after them, each group in source order. The class definition places the
 * bases before its members as classbase entries (name QV_KEYW_CLASSBASE,
 * kind QV_VAR_classbase, the base in VAR_BASE_CLASSpos, its offset in
 * VAR_BASE_HERIpos, its index in the clause in VAR_BASE_ORDERpos, which
 * gives the order of construction). Once the class is closed, one VIR_DAT row is made per
 * base subobject reachable from it, with the subobject's offset and the
 * chain of classes leading to it (kept in the parPtr pool); the first
 * classbase entry records the class's row range. Rows naming the same base
 * count each other in same_num: such a base is ambiguous without a path.
 *
 * A virtual base adds nothing where it is written; its entry carries
 * QV_VSTATE_virtual and it is placed once, after the non-virtual part of
 * the class, when the rows are built. A class with virtual bases holds a
 * virtual-base table pointer (vbptr_offset): its own, reserved after its
 * non-virtual bases, or the one of its first base with virtual bases when
 * no virtual base is written before that base (the two then index their
 * tables alike). The table an object's pointer at m leads to holds 0, then
 * per virtual base of the pointer's class the base's offset minus m.
 */
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/expr/emit.h"

enum {
    LOC_MISSING_NAME = 20,
    LOC_UNKNOWN_BASE = 22,
    LOC_UNDEFINED_BASE = 11,
    LOC_NOT_MEMBER = 1703,
    LOC_ROWS = 32009,
    LOC_PATHS = 32024
};

#define BASE_PATH_MAX 100

/* ------------------------------------------------------------------------
 * The base clause
 */
/* The class record a base name denotes at p (an identifier), *pos moved
 * behind the name; 0 after a reported error. */
static int read_base_name(QVPP *edt, unsigned char *t, int *pos, int end, int global)
{
    unsigned char c;
    int p = cls_next(edt, t, *pos, end, &c);
    if (c != QV_HEAD_BYTE_VARIABLE && c != QV_HEAD_BYTE_parapos) {
        QV_compile_err(2059, edt, 0, 0, c > 31 ? c : 0, LOC_MISSING_NAME, QV_LINE_ERR);
        return 0;
    }
    int id = cls_token_id(edt, t, p, end);
    int rec = 0;
    *pos = p + 5;
    if (id < 0 && cls_record_ok(edt, -id)) {
        rec = -id;
    } else {
        int q = cls_peek(edt, t, *pos, end, &c);
        if (cls_is_scope(t, q, end)) {
            int r = cls_next(edt, t, *pos, end, &c);
            /* A name missing in a namespace is this clause's C2039. */
            int savedWarn = edt->nowr_warn, savedErr = edt->lineErr;
            if (edt->nowr_warn < 1)
                edt->nowr_warn = 1;
            rec = QV_compile_get_namespace_element(edt, t, &r, end, id, &c, 1);
            edt->nowr_warn = savedWarn;
            int failed = edt->lineErr != savedErr || rec <= 0 || !cls_record_ok(edt, rec);
            edt->lineErr = savedErr;
            if (failed) {
                int last = id;
                for (int k = p; k < end;) {
                    unsigned char d;
                    int n = cls_peek(edt, t, k, end, &d);
                    if (d != QV_HEAD_BYTE_VARIABLE && d != QV_HEAD_BYTE_parapos)
                        break;
                    last = cls_token_id(edt, t, n, end);
                    k = n + 5;
                    int s2 = cls_peek(edt, t, k, end, &d);
                    if (!cls_is_scope(t, s2, end))
                        break;
                    k = s2 + 2;
                }
                int vp = id;
                int scope = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
                if (cls_not_found(vp) || !cls_record_ok(edt, scope) || last == id)
                    QV_compile_err(2504, edt, id, LOC_UNKNOWN_BASE, 0, 0, QV_LINE_ERR);
                else
                    QV_compile_err(2039, edt, last, scope, LOC_NOT_MEMBER, 0, QV_LINE_ERR);
                *pos = r > *pos ? r : *pos;
                return 0;
            }
            *pos = r > *pos ? r : *pos;
            /* the chain stops at the first class: `Outer::Inner` */
            int outer = rec;
            rec = follow_nested_names(edt, t, pos, end, rec);
            if (!rec) {
                /* `Class::Nested` without such a member */
                unsigned char d;
                int s2 = cls_peek(edt, t, *pos, end, &d);
                int n = cls_peek(edt, t, s2 + 2, end, &d);
                int missing = d == QV_HEAD_BYTE_VARIABLE ? cls_token_id(edt, t, n, end) : QV_PARA_NAME(edt, outer);
                QV_compile_err(2027, edt, missing, 0, 0, 0, QV_LINE_ERR);
                if (d == QV_HEAD_BYTE_VARIABLE)
                    *pos = n + 5;
                return 0;
            }
        } else if (cls_is_plain_name(id)) {
            int varpos = id;
            rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL | QV_SEARCH_TYPES);
            if (cls_not_found(varpos) || !cls_record_ok(edt, rec))
                rec = 0;
        }
        if (!rec) {
            if (global)
                QV_compile_err(2039, edt, id, 0, LOC_NOT_MEMBER, 0, QV_LINE_ERR);
            else
                QV_compile_err(2504, edt, id, LOC_UNKNOWN_BASE, 0, 0, QV_LINE_ERR);
            return 0;
        }
    }
    for (int guard = 0; guard < 16 && cls_kind(edt, rec) == QV_VAR_using; guard++) {
        int target = GET_PARA_VALUE(edt, rec);
        if (!cls_record_ok(edt, target))
            break;
        rec = target;
    }
    cls_peek(edt, t, *pos, end, &c);
    if (c == '<') {
        /* A template-id: the base is its instance. */
        int q = cls_next(edt, t, *pos, end, &c);
        if (cls_kind(edt, rec) != QV_VAR_template) {
            *pos = cls_skip_group(edt, t, q, end);
            QV_compile_err(2516, edt, rec, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        int errors = edt->lineErr;
        unsigned char savedFlag = edt->base_flag;
        edt->base_flag = 1;
        int name = 0;
        int r = q;
        int inst = instantiate_template(edt, t, &r, end, rec, &name, 0, 0);
        edt->base_flag = savedFlag;
        *pos = r > q ? r : cls_skip_group(edt, t, q, end);
        if ((unsigned int)name == (unsigned int)QV_KEYW_hasName_noDef || !cls_record_ok(edt, inst)) {
            if (edt->lineErr == errors)
                QV_compile_err(2504, edt, id > 0 ? id : QV_PARA_NAME(edt, rec), LOC_UNKNOWN_BASE, 0, 0,
                               QV_LINE_ERR);
            return 0;
        }
        rec = inst;
    }
    if (cls_kind(edt, rec) != QV_VAR_typedef || !cls_is_class_kind(cls_base_kind(edt, rec)) ||
        cls_base_kind(edt, rec) == QV_VAR_union) {
        QV_compile_err(2516, edt, rec, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int cls = cls_class_of(edt, rec);
    if (cls && QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0)
        cls = complete_class_type(edt, cls);
    if (!cls || QV_VAR_FIELD(edt, cls, VAR_EDGEpos, unsigned char) == 0 ||
        QV_VAR_FIELD(edt, cls, VAR_FILEpos, int) == QV_CLASS_BEING) {
        QV_compile_err(2504, edt, id > 0 ? id : QV_PARA_NAME(edt, rec), LOC_UNDEFINED_BASE, 0, 0,
                       QV_LINE_ERR);
        return 0;
    }
    return cls;
}

/* Skips the rest of one base up to the next `,` or the body. */
/* 1 for the marker names that stand before the elements of an expanded
 * pack in an instance text (the base list of `Bases...`). */
static int is_element_marker(QVPP *edt, int id)
{
    return id != 0 && (id == edt->CC_KEYW_pack || id == edt->CC_KEYW_endpack || id == edt->CC_KEYW_noarg);
}

static int skip_base_rest(QVPP *edt, unsigned char *t, int p, int end)
{
    unsigned char c;
    for (;;) {
        int q = cls_peek(edt, t, p, end, &c);
        if (q >= end || c == ',' || c == '{' || c == ';')
            return p;
        cls_next(edt, t, p, end, &c);
        p = (c == '(' || c == '[' || c == '<') ? cls_skip_group(edt, t, q, end)
                                               : q + cls_token_size(t, q, end);
    }
}

int parse_base_clause(QVPP *edt, unsigned char *t, int *pos, int end, int derivedKind,
                      int derivedName, BASE_ITEM *items, int *count)
{
    unsigned char c;
    int front = 0, back = BASE_CLAUSE_MAX;       /* the back part fills from index 1023 down */
    int p = cls_next(edt, t, *pos, end, &c) + 1;  /* behind ':' */
    int failed = 0;
    for (int written = 0;; written++) {
        int access = 0, virt = 0, line = edt->lineNo;
        for (;;) {
            int q = cls_peek(edt, t, p, end, &c);
            int id = (c == QV_HEAD_BYTE_VARIABLE) ? cls_token_id(edt, t, q, end) : 0;
            int bit = id == QV_KEYWORD_public ? 1 : id == QV_KEYWORD_private ? 2
                    : id == QV_KEYWORD_protected ? 4 : 0;
            if (bit) {
                if (access)
                    QV_compile_err(2502, edt, derivedName, 0, 0, 0, QV_LINE_ERR);
                else
                    access = bit;
            } else if (id == QV_KEYWORD_virtual) {
                if (virt)
                    QV_compile_err(2507, edt, derivedName, 0, 0, 0, QV_LINE_ERR);
                virt = 1;
            } else if (id != QV_KEYWORD_const && id != QV_KEYWORD_volatile &&
                       !is_element_marker(edt, id)) {
                break;
            }
            cls_next(edt, t, p, end, &c);
            p = q + 5;
            line = edt->lineNo;
        }
        int q = cls_peek(edt, t, p, end, &c);
        if (c == QV_HEAD_BYTE_VARIABLE && edt->CC_KEYW_npack &&
            cls_token_id(edt, t, q, end) == edt->CC_KEYW_npack) {
            /* An empty pack expansion (`0npk void`) names no base. */
            cls_next(edt, t, p, end, &c);
            p = q + 5;
            q = cls_peek(edt, t, p, end, &c);
            if (c == QV_HEAD_BYTE_VARIABLE) {
                cls_next(edt, t, p, end, &c);
                p = q + 5;
            }
            q = cls_peek(edt, t, p, end, &c);
            if (c != ',')
                break;
            cls_next(edt, t, p, end, &c);
            p = q + 1;
            continue;
        }
        int global = cls_is_scope(t, q, end);
        if (global)
            p = q + 2;
        int base = read_base_name(edt, t, &p, end, global);
        if (base && IS_PARA_STATE(edt, base, QV_VSTATE_final) &&
            !IS_PARA_STATE(edt, base, QV_VSTATE_class_from_temp)) {
            QV_compile_err(3246, edt, derivedName, base, 0, 0, QV_LINE_ERR);
            base = 0;
        }
        if (base) {
            if (front + (BASE_CLAUSE_MAX - back) >= BASE_CLAUSE_MAX) {
                QV_compile_err(2200, edt, BASE_CLAUSE_MAX, 0, 0, 0, QV_LINE_ERR);
            } else {
                int flags = access == 4 ? BASE_PROTECTED
                          : (access == 2 || (derivedKind == QV_VAR_class && access != 1)) ? BASE_PRIVATE : 0;
                if (virt)
                    flags |= BASE_VIRTUAL;
                BASE_ITEM item = { base, flags, line, written };
                unsigned int s = GET_PARA_STATE(edt, base);
                if (QV_VAR_FIELD(edt, base, VAR_HASVIRTUALpos, unsigned char) || (s & QV_VSTATE_virclass))
                    items[front++] = item;
                else
                    items[--back] = item;
            }
        }
        p = skip_base_rest(edt, t, p, end);
        q = cls_peek(edt, t, p, end, &c);
        if (c != ',')
            break;
        cls_next(edt, t, p, end, &c);
        p = q + 1;
    }
    /* The back part was filled from the end downwards: source order is the
     * reverse of its index order. */
    for (int i = back, j = BASE_CLAUSE_MAX - 1; i < j; i++, j--) {
        BASE_ITEM swap = items[i];
        items[i] = items[j];
        items[j] = swap;
    }
    int n = front + (BASE_CLAUSE_MAX - back);
    memmove(items + front, items + back, sizeof(BASE_ITEM) * (size_t)(BASE_CLAUSE_MAX - back));
    *pos = p;
    *count = n;
    return failed ? -1 : n;
}

/* ------------------------------------------------------------------------
 * Base entries of a class being defined
 */
/* A class being defined has its entries up to the end of the table. */
static int base_walk(QVPP *edt, int cls, int base, int depth)
{
    if (!cls_record_ok(edt, cls) || base <= 0 || depth > 64)
        return 0;
    int first = cls + VAR_HEAD_SIZE;
    int stop = QV_VAR_FIELD(edt, cls, VAR_FILEpos, int) == QV_CLASS_BEING ? edt->qv_stable_cnt
                                                                         : first + EXDATlen(edt, cls);
    for (int m = first; m + VAR_BLANK_HEAD <= stop; m += THIS_ITEM_LEN(edt, m)) {
        if (QV_PARA_NAME(edt, m) != QV_KEYW_CLASSBASE || cls_kind(edt, m) != QV_VAR_classbase)
            break;
        int b = cls_class_of(edt, QV_VAR_FIELD(edt, m, VAR_BASE_CLASSpos, int));
        if (b == base || base_walk(edt, b, base, depth + 1))
            return 1;
        if (THIS_ITEM_LEN(edt, m) < VAR_BLANK_HEAD)
            break;
    }
    return 0;
}

int base_entries_written_order(QVPP *edt, int cls, int *entries, int max)
{
    int n = 0, first, stop;
    if (!cls_member_range(edt, cls, &first, &stop))
        return 0;
    for (int m = first; cls_member_next(edt, m, stop) && n < max; m += THIS_ITEM_LEN(edt, m)) {
        if (QV_PARA_NAME(edt, m) != QV_KEYW_CLASSBASE || cls_kind(edt, m) != QV_VAR_classbase)
            break;
        /* insertion by clause index; equal indexes keep the layout order */
        int at = n++;
        int key = QV_VAR_FIELD(edt, m, VAR_BASE_ORDERpos, unsigned char);
        while (at > 0 && QV_VAR_FIELD(edt, entries[at - 1], VAR_BASE_ORDERpos, unsigned char) > key) {
            entries[at] = entries[at - 1];
            at--;
        }
        entries[at] = m;
    }
    return n;
}

int is_base_class(QVPP *edt, int cls, int base)
{
    return base_walk(edt, cls, base, 0);
}

int follow_nested_names(QVPP *edt, unsigned char *t, int *pos, int end, int rec)
{
    for (int guard = 0; guard < 64; guard++) {
        unsigned char c;
        int s = cls_peek(edt, t, *pos, end, &c);
        if (!cls_is_scope(t, s, end))
            return rec;
        int n = cls_peek(edt, t, s + 2, end, &c);
        int outer = cls_class_of(edt, rec);
        if (c != QV_HEAD_BYTE_VARIABLE || !outer)
            return rec;
        int holder = outer;
        int m = find_class_member(edt, &holder, cls_token_id(edt, t, n, end), 0, 1);
        if (m <= 0 || !cls_record_ok(edt, m))
            return 0;
        rec = m;
        *pos = n + 5;
    }
    return rec;
}

int place_base_entries(QVPP *edt, int cls, const BASE_ITEM *items, int count, int *offset,
                       int *baseAlign, int *needs)
{
    int placed = 0, firstEntry = 0;
    int directVirtual = 0, carrier = 0;   /* a virtual base written; a base with virtual bases */
    int virtualBefore = 0;                /* a virtual base precedes the first such base */
    for (int i = 0; i < count; i++) {
        int b = items[i].base;
        int dup = 0;
        for (int j = 0; j < i && !dup; j++) {
            if (items[j].base == b) {
                QV_compile_err(2500, edt, QV_PARA_NAME(edt, cls), b, 0, 0, QV_LINE_ERR);
                dup = 1;
            }
        }
        if (dup)
            continue;
        for (int j = 0; j < count; j++) {
            if (j == i || items[j].base == b)
                continue;
            /* A virtual base met again virtually is the same subobject. */
            if (is_base_class(edt, items[j].base, b) &&
                !((items[i].flags & BASE_VIRTUAL) && has_virtual_row(edt, items[j].base, b))) {
                QV_compile_err(2584, edt, QV_PARA_NAME(edt, cls), b, items[j].base, 0, QV_LINE_ERR);
                break;
            }
        }
        unsigned int bs = GET_PARA_STATE(edt, b);
        int isVirtual = (items[i].flags & BASE_VIRTUAL) != 0;
        int align = QV_VAR_FIELD(edt, b, VAR_EDGEpos, unsigned char);
        if (align < 1)
            align = 1;
        if (edt->packVal > 0 && align > edt->packVal)
            align = edt->packVal;
        long long off = ((long long)*offset + align - 1) / align * align;
        if (isVirtual)
            off = *offset;
        int e = QV_compile_create_variable(edt, QV_KEYW_CLASSBASE, items[i].line, 0, 0);
        if (!e)
            return placed;
        if (!firstEntry)
            firstEntry = e;
        VAR_HEAD *h = QV_var_head(edt, e);
        h->type = QV_VAR_classbase;
        h->baseType = QV_VAR_classbase;
        h->bitLen = QV_VAR_FIELD(edt, b, VAR_HASVIRTUALpos, unsigned char);
        h->structPos = b;
        h->structParent = cls;
        h->value = (int)off;
        h->size = 0;
        h->lastPos = 0;
        h->funcRet = 0;
        h->defaultPos = 0;
        QV_VAR_FIELD(edt, e, VAR_BASE_ORDERpos, unsigned char) =
            (unsigned char)(items[i].written < 255 ? items[i].written : 255);
        if (items[i].flags & BASE_PRIVATE)
            h->state |= QV_VSTATE_private;
        if (items[i].flags & BASE_PROTECTED)
            h->state |= QV_VSTATE_protected;
        if (isVirtual)
            h->state |= QV_VSTATE_virtual;
        if (bs & QV_VSTATE_constructor)
            *needs |= CLASS_NEEDS_CONSTRUCT;
        if (bs & QV_VSTATE_destructor)
            *needs |= CLASS_NEEDS_DESTRUCT;
        if (isVirtual) {
            directVirtual = 1;
        } else if (bs & QV_VSTATE_virclass) {
            if (!carrier)
                virtualBefore = directVirtual;
            carrier = 1;
            off += base_nonvirtual_size(edt, b);
        } else if (!(bs & QV_VSTATE_class_zeroSize)) {
            off += QV_VAR_FIELD(edt, b, VAR_SIZEpos, int);
        }
        if (off > 0x7FFFFFFF)
            off = 0x7FFFFFFF;
        *offset = (int)off;
        if (align > *baseAlign)
            *baseAlign = align;
        placed++;
    }
    if (directVirtual || carrier) {
        SET_PARA_STATE(edt, cls, QV_VSTATE_virclass);
        if (!carrier || virtualBefore) {
            int at = (*offset + 3) & ~3;
            if (at > 0x7FFFFFF0)
                at = 0x7FFFFFF0;
            QV_var_head(edt, firstEntry)->defaultPos = at + 1;
            *offset = at + 4;
            if (*baseAlign < 4 && !(edt->packVal > 0 && edt->packVal < 4))
                *baseAlign = 4;
        }
    }
    return placed;
}

int base_nonvirtual_size(QVPP *edt, int cls)
{
    if (!cls_record_ok(edt, cls))
        return 0;
    int size = QV_VAR_FIELD(edt, cls, VAR_SIZEpos, int);
    int first = cls + VAR_HEAD_SIZE;
    if (IS_PARA_STATE(edt, cls, QV_VSTATE_virclass) && EXDATlen(edt, cls) >= VAR_BLANK_HEAD &&
        QV_PARA_NAME(edt, first) == QV_KEYW_CLASSBASE && cls_kind(edt, first) == QV_VAR_classbase)
        size = QV_VAR_FIELD(edt, first, VAR_BASE_realsize, int);
    return size < 0 ? 0 : size;
}

/* One step of the search for cls's virtual-base table pointer: 1 when cls
 * reserved its own (*at its offset), 2 when it shares the one of its base
 * *next (at offset *at), 0 when it has none. */
static int vbptr_step(QVPP *edt, int cls, int *at, int *next)
{
    if (!cls_record_ok(edt, cls) || !IS_PARA_STATE(edt, cls, QV_VSTATE_virclass))
        return 0;
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls);
    if (first + VAR_BLANK_HEAD > stop || QV_PARA_NAME(edt, first) != QV_KEYW_CLASSBASE)
        return 0;
    int own = QV_var_head(edt, first)->defaultPos;
    if (own > 0) {
        *at = own - 1;
        return 1;
    }
    for (int m = first; m + VAR_BLANK_HEAD <= stop && THIS_ITEM_LEN(edt, m) >= VAR_BLANK_HEAD;
         m += THIS_ITEM_LEN(edt, m)) {
        if (QV_PARA_NAME(edt, m) != QV_KEYW_CLASSBASE || cls_kind(edt, m) != QV_VAR_classbase)
            break;
        int b = cls_class_of(edt, QV_VAR_FIELD(edt, m, VAR_BASE_CLASSpos, int));
        if (!IS_PARA_STATE(edt, m, QV_VSTATE_virtual) && b && IS_PARA_STATE(edt, b, QV_VSTATE_virclass)) {
            *next = b;
            *at = QV_VAR_FIELD(edt, m, VAR_BASE_HERIpos, int);
            return 2;
        }
    }
    return 0;
}

int vbptr_offset(QVPP *edt, int cls)
{
    for (int depth = 0, at = 0; depth < 64; depth++) {
        int step = 0, next = 0;
        int kind = vbptr_step(edt, cls, &step, &next);
        if (kind == 0)
            return -1;
        at += step;
        if (kind == 1)
            return at;
        cls = next;
    }
    return -1;
}

int vbptr_sharing_base(QVPP *edt, int cls)
{
    int at = 0, next = 0;
    return vbptr_step(edt, cls, &at, &next) == 2 ? next : 0;
}

void move_vbptr_reservation(QVPP *edt, int cls, int by)
{
    int first = cls + VAR_HEAD_SIZE;
    if (cls_record_ok(edt, cls) && EXDATlen(edt, cls) >= VAR_BLANK_HEAD &&
        QV_PARA_NAME(edt, first) == QV_KEYW_CLASSBASE && QV_var_head(edt, first)->defaultPos > 0)
        QV_var_head(edt, first)->defaultPos += by;
}

/* ------------------------------------------------------------------------
 * Base-path rows
 */
static int add_row(QVPP *edt, int base, int offset, const int *path, int pathLen)
{
    if (edt->vircnt + 1 > edt->virlen &&
        !QV_growRealloc(&edt->pvirBuf, edt->vircnt, &edt->virlen, 1, (int)sizeof(VIR_DAT), 4096)) {
        QV_compile_err(1111, edt, LOC_ROWS, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    if (pathLen > 0 && edt->parCount + pathLen > edt->parLen &&
        !QV_growRealloc(&edt->parPtr, edt->parCount, &edt->parLen, pathLen, 4, 4096)) {
        QV_compile_err(1111, edt, LOC_PATHS, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    VIR_DAT *r = edt->pvirBuf + edt->vircnt++;
    r->varParapos = base;
    r->virpos = offset;
    r->parPos = edt->parCount;
    r->parNum = pathLen;
    r->same_num = 0;
    r->is_virtual = 0;
    if (pathLen > 0) {
        memcpy(edt->parPtr + edt->parCount, path, sizeof(int) * (size_t)pathLen);
        edt->parCount += pathLen;
    }
    return 1;
}

/* The classbase entries of a complete class: [*first, *stop). */
static int entry_range(QVPP *edt, int cls, int *first, int *stop)
{
    if (!cls_record_ok(edt, cls) || !IS_PARA_STATE(edt, cls, QV_VSTATE_class_has_base))
        return 0;
    *first = cls + VAR_HEAD_SIZE;
    *stop = *first + EXDATlen(edt, cls);
    return 1;
}

/* The walk over one class's entries: rows from begin on; placed[i] marks
 * row begin + i as holding its final offset (a virtual base already placed,
 * or a row below one). */
typedef struct ROW_WALK {
    int begin;
    int nonVirtual;     /* size of the class without its virtual bases */
    int align;
    int cursor;         /* end of the virtual-base area so far */
    unsigned char *placed;
    int placedCap;
    int path[BASE_PATH_MAX];
} ROW_WALK;

static void mark_placed(ROW_WALK *w, int from, int to)
{
    int need = to - w->begin;
    if (need > w->placedCap) {
        int cap = need + 256;
        unsigned char *p = (unsigned char *)realloc(w->placed, (size_t)cap);
        if (!p)
            return;
        memset(p + w->placedCap, 0, (size_t)(cap - w->placedCap));
        w->placed = p;
        w->placedCap = cap;
    }
    for (int i = from; i < to; i++)
        w->placed[i - w->begin] = 1;
}

static int is_placed(const ROW_WALK *w, int row)
{
    int i = row - w->begin;
    return i >= 0 && i < w->placedCap && w->placed[i];
}

static void collect_rows(QVPP *edt, ROW_WALK *w, int entry, int pathLen, int offset, int depth)
{
    int b = cls_class_of(edt, QV_VAR_FIELD(edt, entry, VAR_BASE_CLASSpos, int));
    if (!b || depth > 64)
        return;
    int virt = IS_PARA_STATE(edt, entry, QV_VSTATE_virtual) != 0;
    if (virt)
        for (int i = w->begin; i < edt->vircnt; i++)
            if (edt->pvirBuf[i].is_virtual && edt->pvirBuf[i].varParapos == b)
                return;
    int here = virt ? 0 : offset + QV_VAR_FIELD(edt, entry, VAR_BASE_HERIpos, int);
    int row = edt->vircnt;
    if (!add_row(edt, b, here, w->path, pathLen))
        return;
    if (virt)
        edt->pvirBuf[row].is_virtual = 1;
    int len = pathLen;
    if (len < BASE_PATH_MAX)
        w->path[len++] = b;
    int first, stop;
    if (entry_range(edt, b, &first, &stop)) {
        for (int m = first; m + VAR_BLANK_HEAD <= stop && THIS_ITEM_LEN(edt, m) >= VAR_BLANK_HEAD;
             m += THIS_ITEM_LEN(edt, m)) {
            if (QV_PARA_NAME(edt, m) != QV_KEYW_CLASSBASE || cls_kind(edt, m) != QV_VAR_classbase)
                break;
            collect_rows(edt, w, m, len, here, depth + 1);
        }
    }
    if (!virt)
        return;
    /* The virtual base takes the next place of the virtual-base area; the
     * rows below it that are not placed yet move with it. */
    long long at = (long long)w->nonVirtual + w->cursor;
    at = (at + w->align - 1) / w->align * w->align;
    if (at > 0x7FFFFFF0)
        at = 0x7FFFFFF0;
    for (int i = row; i < edt->vircnt; i++)
        if (!is_placed(w, i))
            edt->pvirBuf[i].virpos += (int)at;
    mark_placed(w, row, edt->vircnt);
    if (depth == 0)
        QV_VAR_FIELD(edt, entry, VAR_BASE_HERIpos, int) = (int)at;
    if (!IS_PARA_STATE(edt, b, QV_VSTATE_class_zeroSize)) {
        long long end = at - w->nonVirtual + ((base_nonvirtual_size(edt, b) + 3) & ~3);
        w->cursor = end > 0x7FFFFFF0 ? 0x7FFFFFF0 : (int)end;
    }
}

int collect_base_paths(QVPP *edt, int cls, int nonVirtualSize, int align)
{
    int first, stop;
    if (!entry_range(edt, cls, &first, &stop) || cls_kind(edt, first) != QV_VAR_classbase ||
        QV_PARA_NAME(edt, first) != QV_KEYW_CLASSBASE)
        return 0;
    ROW_WALK *w = (ROW_WALK *)calloc(1, sizeof(ROW_WALK));
    if (!w) {
        QV_compile_err(1111, edt, LOC_ROWS, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    int begin = edt->vircnt;
    w->begin = begin;
    w->nonVirtual = nonVirtualSize;
    w->align = align > 0 ? align : 1;
    for (int m = first; m + VAR_BLANK_HEAD <= stop && THIS_ITEM_LEN(edt, m) >= VAR_BLANK_HEAD;
         m += THIS_ITEM_LEN(edt, m)) {
        if (QV_PARA_NAME(edt, m) != QV_KEYW_CLASSBASE || cls_kind(edt, m) != QV_VAR_classbase)
            break;
        collect_rows(edt, w, m, 0, 0, 0);
    }
    int area = w->cursor;
    free(w->placed);
    free(w);
    for (int i = begin; i < edt->vircnt; i++)
        for (int j = i + 1; j < edt->vircnt; j++)
            if (edt->pvirBuf[i].varParapos == edt->pvirBuf[j].varParapos) {
                edt->pvirBuf[i].same_num++;
                edt->pvirBuf[j].same_num++;
            }
    QV_VAR_FIELD(edt, first, VAR_BASE_begin, int) = begin;
    QV_VAR_FIELD(edt, first, VAR_BASE_end, int) = edt->vircnt;
    return area;
}

/* The rows of a complete class: [*begin, *end); 0 without rows. */
static int class_rows(QVPP *edt, int cls, int *begin, int *end)
{
    int first, stop;
    if (cls <= 0 || !entry_range(edt, cls, &first, &stop) || first + VAR_BLANK_HEAD > stop ||
        cls_kind(edt, first) != QV_VAR_classbase || QV_PARA_NAME(edt, first) != QV_KEYW_CLASSBASE)
        return 0;
    int b = QV_VAR_FIELD(edt, first, VAR_BASE_begin, int);
    int e = QV_VAR_FIELD(edt, first, VAR_BASE_end, int);
    if (b < 0 || e <= b || e > edt->vircnt)
        return 0;
    *begin = b;
    *end = e;
    return 1;
}

int has_virtual_row(QVPP *edt, int cls, int base)
{
    int b, e;
    if (!class_rows(edt, cls, &b, &e))
        return 0;
    for (int i = b; i < e; i++)
        if (edt->pvirBuf[i].is_virtual && edt->pvirBuf[i].varParapos == base)
            return 1;
    return 0;
}

/* ------------------------------------------------------------------------
 * Queries
 */
int has_base_path(QVPP *edt, int classC, int base, int *pathLen)
{
    if (pathLen)
        *pathLen = 0;
    int b, e;
    if (base <= 0 || !class_rows(edt, classC, &b, &e)) {
        /* A class still being defined has no rows yet: its entries tell. */
        if (classC > 0 && base > 0 && cls_record_ok(edt, classC) &&
            QV_VAR_FIELD(edt, classC, VAR_FILEpos, int) == QV_CLASS_BEING && is_base_class(edt, classC, base)) {
            if (pathLen)
                *pathLen = 1;
            return 1;
        }
        return 0;
    }
    for (int i = b; i < e; i++)
        if (edt->pvirBuf[i].varParapos == base) {
            if (pathLen)
                *pathLen = edt->pvirBuf[i].parNum + 1;
            return 1;
        }
    return 0;
}

int get_base_offset(QVPP *edt, int classC, int base, int pathLen, int *path)
{
    int b, e;
    if (classC <= 0 || classC == base || !class_rows(edt, classC, &b, &e))
        return 0;
    if (path && pathLen > 0 && path[pathLen - 1] == base)
        pathLen--;
    for (int i = b; i < e; i++) {
        VIR_DAT *r = edt->pvirBuf + i;
        if (r->varParapos != base)
            continue;
        if (r->same_num == 0 || !path || pathLen <= 0)
            return r->virpos;
        if (r->parNum < pathLen || r->parPos < 0 || r->parPos + r->parNum > edt->parCount)
            continue;
        if (memcmp(edt->parPtr + r->parPos, path, sizeof(int) * (size_t)pathLen) == 0)
            return r->virpos;
    }
    return 0;
}

int find_virtual_base_index(QVPP *edt, int classC, int base)
{
    int b, e;
    if (base <= 0 || base == classC || !class_rows(edt, classC, &b, &e))
        return 0;
    /* The base's own row when it is a virtual base; else the virtual base
     * that holds it through non-virtual steps (one that holds it behind a
     * virtual base of its own would give the wrong offset). */
    int k = 0;
    for (int i = b; i < e; i++)
        if (edt->pvirBuf[i].is_virtual) {
            k++;
            if (edt->pvirBuf[i].varParapos == base)
                return k;
        }
    k = 0;
    for (int i = b; i < e; i++) {
        VIR_DAT *r = edt->pvirBuf + i;
        if (!r->is_virtual)
            continue;
        k++;
        if (has_base_path(edt, r->varParapos, base, NULL) && !has_virtual_row(edt, r->varParapos, base) &&
            find_virtual_base_index(edt, r->varParapos, base) == 0)
            return k;
    }
    return 0;
}

int virtual_base_at(QVPP *edt, int cls, int k)
{
    int b, e;
    if (k <= 0 || !class_rows(edt, cls, &b, &e))
        return 0;
    for (int i = b; i < e; i++)
        if (edt->pvirBuf[i].is_virtual && --k == 0)
            return edt->pvirBuf[i].varParapos;
    return 0;
}

int virtual_base_offset(QVPP *edt, int cls, int base)
{
    int b, e;
    if (!class_rows(edt, cls, &b, &e))
        return -1;
    for (int i = b; i < e; i++)
        if (edt->pvirBuf[i].is_virtual && edt->pvirBuf[i].varParapos == base)
            return edt->pvirBuf[i].virpos;
    return -1;
}

int check_ambiguous_base(QVPP *edt, int classC, int base, int quiet, int memberRecord)
{
    if (quiet)
        return 0;
    int b, e;
    if (classC != base && class_rows(edt, classC, &b, &e)) {
        for (int i = b; i < e; i++)
            if (edt->pvirBuf[i].varParapos == base) {
                if (edt->pvirBuf[i].same_num)
                    QV_compile_err(2385, edt, memberRecord > 0 ? memberRecord : base, 0, 0, 0, QV_LINE_ERR);
                break;
            }
    }
    return cls_record_ok(edt, classC) && IS_PARA_STATE(edt, classC, QV_VSTATE_virclass) ? find_virtual_base_index(edt, classC, base) : 0;
}

void locate_base_subobject(QVPP *edt, int cls, int via, int target, int *index, int *offset)
{
    /* Step by step: a step into a virtual base restarts from that base's
     * place, which the complete object's table gives. */
    *index = 0;
    *offset = 0;
    int steps[2] = { via, target };
    for (int s = 0, cur = cls; s < 2; s++) {
        int next = steps[s];
        if (next <= 0 || next == cur || !cls_record_ok(edt, cur))
            continue;
        int j = IS_PARA_STATE(edt, cur, QV_VSTATE_virclass) ? find_virtual_base_index(edt, cur, next) : 0;
        int vb = j > 0 ? virtual_base_at(edt, cur, j) : 0;
        int k = vb ? (cur == cls ? j : find_virtual_base_index(edt, cls, vb)) : 0;
        if (k > 0) {
            *index = k;
            *offset = get_base_offset(edt, vb, next, 0, NULL);
        } else {
            *offset += get_base_offset(edt, cur, next, 0, NULL);
        }
        cur = next;
    }
}

void emit_base_this_via(QVPP *edt, QV_BUFFER *code, int via, int base)
{
    int c = cls_class_of(edt, edt->func_class_Parapos);
    int index = 0, offset = 0;
    if (c && base > 0)
        locate_base_subobject(edt, c, via, base, &index, &offset);
    if (index > 0) {
        emit_virtual_base_adjust(edt, c, code, index, virtual_base_at(edt, c, index), NULL);
        if (offset)
            emit_add_constant(edt, code, offset);
        emit_op(edt, code, QV_CODE_popecx);
        return;
    }
    emit_this2ecx(edt, code, offset);
}

void emit_base_this(QVPP *edt, QV_BUFFER *code, int base, int offset)
{
    if (base > 0 && edt->func_class_Parapos > 0)
        emit_base_this_via(edt, code, 0, base);
    else
        emit_this2ecx(edt, code, offset);
}

/* -1 when target is not reached from cls, 1 when the first path to it
 * passes a private or protected base that own may not pass, else 0. */
static int access_walk(QVPP *edt, int cls, int target, int own, int depth)
{
    int first, stop;
    if (depth > 64 || !entry_range(edt, cls, &first, &stop))
        return -1;
    for (int m = first; m + VAR_BLANK_HEAD <= stop && THIS_ITEM_LEN(edt, m) >= VAR_BLANK_HEAD;
         m += THIS_ITEM_LEN(edt, m)) {
        if (QV_PARA_NAME(edt, m) != QV_KEYW_CLASSBASE || cls_kind(edt, m) != QV_VAR_classbase)
            break;
        int b = cls_class_of(edt, QV_VAR_FIELD(edt, m, VAR_BASE_CLASSpos, int));
        int below = b == target ? 0 : b ? access_walk(edt, b, target, own, depth + 1) : -1;
        if (below < 0)
            continue;
        unsigned int s = GET_PARA_STATE(edt, m);
        int passes = !(s & (QV_VSTATE_private | QV_VSTATE_protected)) || own == cls ||
                     (own > 0 && is_inside_class_of(edt, own, m)) ||
                     ((s & QV_VSTATE_protected) && own > 0 && has_base_path(edt, own, cls, NULL));
        return passes ? below : 1;
    }
    return -1;
}

int base_access_blocked(QVPP *edt, int objectClass, int memberClass, int own)
{
    if (objectClass <= 0 || memberClass <= 0 || objectClass == memberClass)
        return 0;
    return access_walk(edt, objectClass, memberClass, own, 0) > 0;
}
