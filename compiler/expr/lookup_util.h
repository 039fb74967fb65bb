/* lookup_util.h - small readers shared by the lookup files: name-hash
 * bindings, vector names and the backward walk over symbol records.
 *
 * Every reader validates what it reads (positions inside the table, hash
 * positions inside the hash block), because lookup runs on tables that the
 * compile may have left half-built after an error; a bad word ends a walk
 * as "not found", never as a read outside a buffer.
 */
#pragma once

#include <string.h>
#include "qvapi.h"
#include "compiler/driver/qvpp.h"
#include "compiler/expr/lookup.h"

/* 1 when pos can be a record start: the record fits below the table end
 * (QV_record_fits). */
static inline int lk_record_ok(const QVPP *edt, int pos)
{
    return pos >= 4 && QV_record_fits(edt, pos);
}

static inline int lk_word(const QVPP *edt, int pos) { return *(const int *)(edt->qv_sTable + pos); }
static inline int lk_kind(const QVPP *edt, int rec) { return QV_var_head(edt, rec)->type; }
static inline int lk_base(const QVPP *edt, int rec) { return QV_var_head(edt, rec)->baseType; }

/* 1 when id is a position of the name hash (an identifier or vector name). */
static inline int lk_hash_ok(const QVPP *edt, int id)
{
    return id > 0 && id < QV_INNER_BASE && edt->qv_hashptr != NULL &&
           id + HASH_NAME_POS <= edt->qv_hashptr->used;
}

/* The record bound to id at file scope (the entry's key word), 0 when none
 * or when the word holds a keyword id. */
static inline int lk_binding(const QVPP *edt, int id)
{
    if (!lk_hash_ok(edt, id))
        return 0;
    int rec = QV_hashGetKey(edt->qv_hashptr, id);
    return lk_record_ok(edt, rec) ? rec : 0;
}

/* The vector {count; ids} that the hash key of id holds, copied to v
 * (NS_VECTOR_WORDS words); 0 when id is no vector name. */
static inline int lk_vector_of(const QVPP *edt, int id, int *v)
{
    if (!lk_hash_ok(edt, id))
        return 0;
    int len = QV_hashGetNamelen(edt->qv_hashptr, id);
    if (len < 8 || (len & 3) || id + HASH_NAME_POS + len > edt->qv_hashptr->used)
        return 0;
    const int *w = (const int *)QV_hashGetNamestrA(edt->qv_hashptr, id);
    if ((unsigned int)w[0] >= NS_DEEP || w[0] < 1 || 4 * (w[0] + 1) != len)
        return 0;
    memcpy(v, w, (size_t)len);
    return 1;
}

static inline int lk_is_vector(const QVPP *edt, int id)
{
    int v[NS_VECTOR_WORDS];
    return lk_vector_of(edt, id, v);
}

/* The last component of a vector name, or id itself. */
static inline int lk_last_component(const QVPP *edt, int id)
{
    int v[NS_VECTOR_WORDS];
    return lk_vector_of(edt, id, v) ? v[v[0]] : id;
}

/* Hash position of the vector v (count in v[0]); a one-name vector is the
 * name itself. add: enter it when absent. 0 when absent or not added. */
static inline int lk_vector_id(QVPP *edt, const int *v, int add)
{
    if (v[0] <= 0 || v[0] >= NS_DEEP)
        return 0;
    if (v[0] == 1)
        return v[1];
    if (add)
        return QV_hashAddA(&edt->qv_hashptr, (const char *)v, 4 * (v[0] + 1));
    return edt->qv_hashptr ? QV_hashFindA(edt->qv_hashptr, (const char *)v, 4 * (v[0] + 1)) : 0;
}

/* Components of the current namespace path (NSname holds {count; ids;
 * spare slot}, count = components + 1; a count below 1 is file scope). */
static inline int lk_path_length(const QVPP *edt)
{
    int n = edt->NSname[0] - 1;
    return n < 0 ? 0 : n > NS_DEEP - 2 ? NS_DEEP - 2 : n;
}

/* Vector of the first comps components of the current path plus name. */
static inline void lk_path_vector(const QVPP *edt, int comps, int name, int *v)
{
    v[0] = comps + 1;
    for (int k = 0; k < comps; k++)
        v[1 + k] = edt->NSname[1 + k];
    v[1 + comps] = name;
}

/* The hash position of the current path plus name, 0 when not entered. */
static inline int lk_current_path_name(QVPP *edt, int name)
{
    if (edt->curNS == 0)
        return 0;
    int v[NS_VECTOR_WORDS];
    lk_path_vector(edt, lk_path_length(edt), name, v);
    return lk_vector_id(edt, v, 0);
}

/* Walks records backwards: *p is the position of a name word; returns the
 * start of that record and moves *p to the name word before it, or -1 when
 * the length word is bad. Separators (one word) are not records: callers
 * test the name word first. */
static inline int lk_record_at(const QVPP *edt, int *p, int floor)
{
    int len = lk_word(edt, *p - 4);
    int start = *p - len;
    /* The head of a class being defined reads as a record of length 40
     * whose separator (its position word) was just passed. */
    int defining = len == VAR_HEAD_SIZE - 8 && start >= 4 &&
                   QV_VAR_FIELD(edt, start, VAR_FILEpos, int) == QV_CLASS_BEING;
    if ((len < VAR_HEAD_SIZE + 4 && !defining) || start < floor || start < 4)
        return -1;
    *p = start - 4;
    return start;
}

/* Range of a class's member records: [first, end). A class being defined
 * (position word -1) has its members after it up to the table end. */
static inline void lk_member_range(const QVPP *edt, int cls, int *first, int *end)
{
    if (QV_VAR_FIELD(edt, cls, VAR_FILEpos, int) == QV_CLASS_BEING) {
        *first = cls + THIS_ITEM_LEN(edt, cls);
        *end = edt->qv_stable_cnt;
    } else {
        *first = cls + VAR_HEAD_SIZE;
        *end = cls + VAR_HEAD_SIZE + EXDATlen(edt, cls);
        if (*end > edt->qv_stable_cnt || EXDATlen(edt, cls) < 0)
            *end = *first;
    }
}

/* 1 for a class record: a typedef of a class kind pointing to itself. */
static inline int lk_is_class(const QVPP *edt, int rec)
{
    const VAR_HEAD *h = QV_var_head(edt, rec);
    return h->type == QV_VAR_typedef && h->baseType >= QV_VAR_struct && h->baseType <= QV_VAR_class &&
           h->structPos == rec;
}

/* 1 for an unnamed aggregate member (name -10 or below, a class kind). */
static inline int lk_is_anonymous_aggregate(const QVPP *edt, int rec, int name)
{
    int k = lk_kind(edt, rec);
    return name <= QV_KEYW_NO_NAME && k >= QV_VAR_struct && k <= QV_VAR_class;
}

/* The base class that a base entry names (through the typedef its
 * VAR_STRUCTpos holds), 0 when unreadable. */
static inline int lk_base_of_entry(const QVPP *edt, int entry)
{
    int t = QV_var_head(edt, entry)->structPos;
    if (!lk_record_ok(edt, t))
        return 0;
    int b = QV_var_head(edt, t)->structPos;
    return lk_record_ok(edt, b) ? b : 0;
}

/* 1 when p, below end, holds a readable base entry of a class: the base
 * entries lead its member records. */
static inline int lk_is_base_entry_at(const QVPP *edt, int p, int end)
{
    return p + VAR_BLANK_HEAD <= end && lk_record_ok(edt, p) && lk_kind(edt, p) == QV_VAR_classbase &&
           QV_PARA_NAME(edt, p) == QV_KEYW_CLASSBASE && EXDATlen(edt, p) >= 0;
}

/* The name of record as a declaration sees it (a class being defined
 * keeps it in VAR_DefaultPos). */
static inline int lk_defining_name(const QVPP *edt, int rec) { return QV_GET_PARA_NAME(edt, rec); }

/* Reads the identifier id of the name token at p (kind 9): its keyword id
 * when the hash entry is bound to one, else the hash position. */
static inline int lk_token_id(const QVPP *edt, const unsigned char *tokens, int p)
{
    int hp = precode_i32(tokens + p + 1);
    if (lk_hash_ok(edt, hp)) {
        int k = QV_hashGetKey(edt->qv_hashptr, hp);
        if (k >= QV_KEYW_BASE && k < QV_KEYW_BASE + 1000)
            return k;
    }
    return hp;
}
