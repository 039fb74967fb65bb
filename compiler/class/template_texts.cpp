/* template_texts.cpp - services over the token texts of templates: two texts
 * compared up to the renaming of template parameters, the parameter names of
 * a nested `<...>` list collected from a text, and a type name written as a
 * text resolved to its class or template record.
 *
 * Texts are pre-code (a stored template text, a kept parameter text or the
 * argument part of an instance name) scanned with classify_next_token, so
 * layout and line marks never take part in a comparison.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/decl/declarator.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/lookup_util.h"

enum { LOC_TEXT_NAMES = 34211 };

#define TEXT_RESOLVE_ROUNDS 8   /* normalizations of one type text */

/* 0-based index of the parameter named id among count records at params,
 * -1 when none. */
static int param_index(QVPP *edt, int params, int count, int id)
{
    for (int i = 0; i < count; i++)
        if (QV_PARA_NAME(edt, params + i * TEMP_PARAM_RECORD_SIZE) == id)
            return i;
    return -1;
}

/* The token at p is a name followed by `::`, or `::` itself. */
static int at_qualified_name(QVPP *edt, unsigned char *t, int p, int end)
{
    unsigned char c;
    p = cls_peek(edt, t, p, end, &c);
    if (cls_is_scope(t, p, end))
        return 1;
    if (c != QV_HEAD_BYTE_VARIABLE)
        return 0;
    return cls_is_scope(t, cls_peek(edt, t, p + 5, end, &c), end);
}

/* The record a qualified name at *p names, silently; 0 when none. *p moves
 * behind it only when it resolved. */
static int resolve_qualified(QVPP *edt, unsigned char *t, int *p, int end)
{
    unsigned char c;
    int warn = edt->nowr_warn, line = edt->lineNo, file = edt->qv_headCurrentNo;
    edt->nowr_warn = 2;
    int q = cls_next(edt, t, *p, end, &c);
    int rec = 0;
    if (cls_is_scope(t, q, end)) {
        rec = QV_compile_get_namespace_element(edt, t, &q, end, 0, &c, 0);
    } else {
        int id = cls_token_id(edt, t, q, end);
        q += 5;
        if (cls_is_plain_name(id))
            rec = QV_compile_get_namespace_element(edt, t, &q, end, id, &c, 0);
    }
    edt->nowr_warn = warn;
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    if (rec <= 0 || !cls_record_ok(edt, rec))
        return 0;
    *p = q;
    return rec;
}

/* The value of the bound expression at *p (behind `[`), *p behind it. */
static long long bound_value(QVPP *edt, unsigned char *t, int *p, int end, int *ok)
{
    QV_VAR_ATTR v;
    memset(&v, 0, sizeof v);
    int warn = edt->nowr_warn, line = edt->lineNo;
    edt->nowr_warn = 2;
    int kind = QV_compile_get_const_var(edt, t, p, end, &v, 0);
    edt->nowr_warn = warn;
    edt->lineNo = line;
    *ok = kind == QV_EXPIS_const;
    if (v.varType == QV_VAR_int64 || v.varType == QV_VAR_uint64)
        return v.vInt64;
    return v.varType == QV_VAR_uint ? (long long)(unsigned int)v.vInt : (long long)v.vInt;
}

int compare_token_texts(QVPP *edt, const unsigned char *a, int lenA, const unsigned char *b,
                        int lenB, int templateB, int paramsA)
{
    unsigned char *ta = (unsigned char *)a, *tb = (unsigned char *)b;
    int pa = 0, pb = 0;
    int countB = cls_record_ok(edt, templateB) ? QV_VAR_FIELD(edt, templateB, VAR_TypeNumPos, unsigned char) : 0;
    if (countB * TEMP_PARAM_RECORD_SIZE > EXDATlen(edt, templateB))
        countB = EXDATlen(edt, templateB) / TEMP_PARAM_RECORD_SIZE;
    for (int guard = 0; guard < 1 << 20; guard++) {
        if (at_qualified_name(edt, ta, pa, lenA) && at_qualified_name(edt, tb, pb, lenB)) {
            int qa = pa, qb = pb;
            int ra = resolve_qualified(edt, ta, &qa, lenA), rb = resolve_qualified(edt, tb, &qb, lenB);
            if (ra && rb) {
                if (ra != rb)
                    return 1;
                pa = qa;
                pb = qb;
                continue;
            }
        }
        int va[2], vb[2];
        int ka = classify_next_token(edt, ta, &pa, lenA, va);
        int kb = classify_next_token(edt, tb, &pb, lenB, vb);
        if (ka == -1 && kb == -1)
            return 0;
        if (ka != kb)
            return 1;
        if (ka == '[') {
            int okA, okB;
            long long x = bound_value(edt, ta, &pa, lenA, &okA);
            long long y = bound_value(edt, tb, &pb, lenB, &okB);
            if (!okA || !okB || x != y)
                return 1;
            ka = classify_next_token(edt, ta, &pa, lenA, va);
            kb = classify_next_token(edt, tb, &pb, lenB, vb);
            if (ka != ']' || kb != ']')
                return 1;
            continue;
        }
        if (va[0] == vb[0] && va[1] == vb[1])
            continue;
        if (ka != 1 || !templateB)
            return 1;
        /* Renamed template parameters: the same place in both lists. */
        int ib = param_index(edt, templateB + VAR_HEAD_SIZE, countB, vb[0]);
        if (ib < 0 || paramsA <= 0 || QV_PARA_NAME(edt, paramsA + ib * TEMP_PARAM_RECORD_SIZE) != va[0])
            return 1;
    }
    return 1;
}

/* Appends id to fun_abuf; 0 after C1111. */
static int append_name(QVPP *edt, int id)
{
    if (edt->fun_acnt + 1 > edt->fun_alen &&
        !QV_growRealloc(&edt->fun_abuf, edt->fun_acnt, &edt->fun_alen, 32, (int)sizeof(int), 32)) {
        QV_compile_err(1111, edt, LOC_TEXT_NAMES, 0, 0, 0, QV_LINE_ERR);
        return 0;
    }
    edt->fun_abuf[edt->fun_acnt++] = id;
    return 1;
}

int collect_template_parameter_names(QVPP *edt, unsigned char *tokens, int pos, int end,
                                     unsigned char *lastByte, int *lastName)
{
    unsigned char c;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int first = edt->fun_acnt;
    int last = 0;
    int p = cls_next(edt, tokens, pos, end, &c);
    if (c == '<')
        p = cls_next(edt, tokens, p + 1, end, &c);
    for (int guard = 0; guard < 4096 && p < end && c != '>'; guard++) {
        int id = cls_token_id(edt, tokens, p, end);
        if (id == QV_KEYWORD_template) {
            p = cls_next(edt, tokens, p + 5, end, &c);
            if (c == '<')
                p = cls_skip_group(edt, tokens, p, end);
            p = cls_next(edt, tokens, p, end, &c);
            id = cls_token_id(edt, tokens, p, end);
        }
        if (c == QV_HEAD_BYTE_VARIABLE && cls_is_keyword(id)) {
            /* class, typename, or the words of a built-in type */
            while (c == QV_HEAD_BYTE_VARIABLE && cls_is_keyword(cls_token_id(edt, tokens, p, end)))
                p = cls_next(edt, tokens, p + 5, end, &c);
        } else if (c == QV_HEAD_BYTE_VARIABLE) {
            int known = 0;
            for (int i = first; i < edt->fun_acnt; i++)
                known |= edt->fun_abuf[i] == id;
            if (known) {
                p = cls_next(edt, tokens, p + 5, end, &c);
            } else {
                QV_VAR_ATTR attr;
                memset(&attr, 0, sizeof attr);
                int warn = edt->nowr_warn, q = p;
                edt->nowr_warn = 2;
                QV_compile_get_const_var(edt, tokens, &q, end, &attr, 1);
                edt->nowr_warn = warn;
                if (attr.varType != QV_VAR_typedef || q <= p)
                    break;
                p = cls_next(edt, tokens, q, end, &c);
            }
        }
        p = parse_ptr_operators(edt, tokens, p, end, NULL, &c, PTROPS_NO_LIST, 0);
        p = cls_next(edt, tokens, p, end, &c);
        if (p + 2 < end && tokens[p] == '.' && tokens[p + 1] == '.' && tokens[p + 2] == '.')
            p = cls_next(edt, tokens, p + 3, end, &c);
        if (c == QV_HEAD_BYTE_VARIABLE) {
            int name = cls_token_id(edt, tokens, p, end);
            if (!cls_is_plain_name(name))
                break;
            if (!append_name(edt, name))
                break;
            last = name;
            p = cls_next(edt, tokens, p + 5, end, &c);
        }
        if (c == '=') {
            p++;
            skip_to_list_separator(edt, tokens, &p, end, '>');
            p = cls_next(edt, tokens, p, end, &c);
        }
        if (c != ',')
            break;
        p = cls_next(edt, tokens, p + 1, end, &c);
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    if (lastByte)
        *lastByte = p < end ? c : 0;
    if (lastName)
        *lastName = last;
    return p;
}

/* The class a typedef of a struct, union or class stands for (no array, no
 * function, no pointer level but a reference); else the record itself. */
static int class_of_typedef(QVPP *edt, int rec)
{
    if (!cls_record_ok(edt, rec) || cls_kind(edt, rec) != QV_VAR_typedef ||
        !cls_is_class_kind(cls_base_kind(edt, rec)))
        return rec;
    int stars = cls_stars(edt, rec);
    unsigned int state = GET_PARA_STATE(edt, rec);
    if (QV_VAR_FIELD(edt, rec, VAR_ARRAYpos, unsigned char) || (state & QV_VSTATE_function))
        return rec;
    if (stars > 1 || (stars == 1 && !(state & (QV_VSTATE_refvar | QV_VSTATE_2refvar))))
        return rec;
    int cls = cls_struct(edt, rec);
    return cls_record_ok(edt, cls) ? cls : rec;
}

/* The text of the class's name: one name token, then the argument part of
 * an instance name as it is spelled in the key. A new block of *length
 * bytes, NULL when none could be made. */
static unsigned char *spell_class_text(QVPP *edt, int cls, int *length)
{
    int id = QV_PARA_NAME(edt, cls);
    int v[NS_VECTOR_WORDS];
    int vector = lk_vector_of(edt, id, v);
    int keyId = vector ? v[v[0]] : id;
    if (!edt->qv_hashptr || keyId <= 0 || keyId >= edt->qv_hashptr->used)
        return NULL;
    const char *key = QV_hashGetNamestrA(edt->qv_hashptr, keyId);
    int len = QV_hashGetNamelen(edt->qv_hashptr, keyId);
    int open = 0;
    while (open < len && key[open] != '<')
        open++;
    int nameId = id;
    if (open < len) {
        /* An instance: the name before `<`, inside the same namespace path. */
        nameId = find_or_add_name(edt, key, open, 1);
        if (nameId > 0 && vector) {
            v[v[0]] = nameId;
            nameId = QV_hashAddA(&edt->qv_hashptr, (const char *)v, 4 * (v[0] + 1));
        }
    }
    if (nameId <= 0)
        return NULL;
    key = QV_hashGetNamestrA(edt->qv_hashptr, keyId); /* the table may have moved */
    int n = 5 + (len - open);
    unsigned char *text = (unsigned char *)malloc((size_t)n + QV_PRECODE_TAIL);
    if (!text)
        return NULL;
    text[0] = QV_HEAD_BYTE_VARIABLE;
    precode_put_i32(text + 1, nameId);
    memcpy(text + 5, key + open, (size_t)(len - open));
    memset(text + n, 0, QV_PRECODE_TAIL);
    *length = n;
    return text;
}

int resolve_type_text(QVPP *edt, unsigned char **text, int *out, int *length,
                      unsigned char *nextByte, int *owned, unsigned char *scratch)
{
    (void)scratch;
    for (int round = 0; round < TEXT_RESOLVE_ROUNDS; round++) {
        unsigned char *t = *text;
        int end = *length;
        int line = edt->lineNo, file = edt->qv_headCurrentNo;
        int warn = edt->nowr_warn;
        edt->nowr_warn = 2;
        int p = 0;
        unsigned char next = 0;
        int rec = resolve_qualified_name(edt, t, &p, end, &next, QNAME_NO_INSTANCE, 0);
        edt->nowr_warn = warn;
        if (rec <= 0 && edt->curent_temp_stable_cnt != 0) {
            unsigned char c;
            int q = cls_next(edt, t, 0, end, &c);
            int id = cls_token_id(edt, t, q, end);
            int r = cls_next(edt, t, q + 5, end, &c);
            if (cls_is_plain_name(id) && r >= end) {
                int varpos = id;
                rec = lookup_in_template_scope(edt, NULL, &varpos);
                p = end;
                next = 0;
            }
        }
        edt->lineNo = line;
        edt->qv_headCurrentNo = file;
        if (out)
            *out = p;
        if (nextByte)
            *nextByte = next;
        if (rec <= 0 || !cls_record_ok(edt, rec))
            return 0;
        rec = class_of_typedef(edt, rec);
        if (next == '<')
            return cls_kind(edt, rec) == QV_VAR_template ? rec : 0;
        int n = 0;
        unsigned char *spelled = spell_class_text(edt, rec, &n);
        if (!spelled)
            return rec;
        if (n == end && memcmp(spelled, t, (size_t)n) == 0) {
            free(spelled);
            return rec;
        }
        if (*owned)
            free(*text);
        *text = spelled;
        *length = n;
        *owned = 1;
    }
    return 0;
}
