/* lookup_qualified.cpp - qualified names: `A::B::c`, a leading `::`, the
 * qualifier of a constructor name, member-qualified names and base classes
 * found by name.
 *
 * resolve_qualified_name reads the pre-code itself: it takes the first
 * name, follows using-declarations, hands namespace chains to
 * QV_compile_get_namespace_element and walks class members one `::` at a
 * time. Every failure puts the position, the next byte and lineNo back as
 * they were, so a caller can try another reading of the same tokens.
 */
#include "compiler/expr/lookup_util.h"
#include "compiler/front.h"

// The limit is tested as depth > 32 with the starting class at depth 0, so the bases of 33 nested
// levels are examined. Beyond that, walk_bases reports no match instead of recursing further,
// which also ends a walk over a cyclic chain.
#define BASE_WALK_DEPTH 32
#define LOC_MEMBER_NAME 1557    /* a member-qualified name could not be entered */

// Classes are recorded as typedefs whose baseType lies in the range struct to class. The range
// test depends on the order of those enumerators, so a value inserted between them would count as
// a class too.
static int is_class_typedef(QVPP *edt, int rec)
{
    const VAR_HEAD *h = QV_var_head(edt, rec);
    return h->type == QV_VAR_typedef && h->baseType >= QV_VAR_struct && h->baseType <= QV_VAR_class;
}

static int is_class_template(QVPP *edt, int rec)
{
    return lk_kind(edt, rec) == QV_VAR_template &&
           QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_CLASS;
}

/* The class record a class typedef stands for (the typedef itself when it
 * cannot be followed). */
static int class_of(QVPP *edt, int rec)
{
    // The walk stops at a record whose structPos is itself or is not a usable record, and after
    // eight hops at the latest, so a loop of typedefs cannot hang it.
    for (int k = 0; k < 8 && lk_record_ok(edt, rec); k++) {
        int sp = QV_var_head(edt, rec)->structPos;
        if (sp == rec || !lk_record_ok(edt, sp))
            return rec;
        rec = sp;
    }
    return rec;
}

// When completion gives no usable record the original one is returned, so callers can go on with
// the incomplete class.
static int completed(QVPP *edt, int rec)
{
    int c = complete_class_type(edt, rec);
    return lk_record_ok(edt, c) ? c : rec;
}

/* The byte at the next significant token and its position. */
static int peek(QVPP *edt, unsigned char *tokens, int p, int end, unsigned char *uu)
{
    return sget_nextchar_fast(edt, tokens, p, end, uu);
}

static int is_scope_at(unsigned char *tokens, int q, int end)
{
    // The position must already be that of a significant token, as peek returns it. Both colons
    // have to lie before end, so a lone `:` as the last byte is not a scope operator.
    return q + 1 < end && tokens[q] == ':' && tokens[q + 1] == ':';
}

/* `<` that opens template arguments (not `<<` or `<=`). */
static int is_angle_at(unsigned char *tokens, int q, int end)
{
    // A `<` that is the last byte before end still counts as opening arguments, because there is
    // no following byte to rule it out.
    return q < end && tokens[q] == '<' && !(q + 1 < end && (tokens[q + 1] == '<' || tokens[q + 1] == '='));
}

// These keywords may stand in front of a name without changing which record it denotes, as in
// `typename A::B`, so the reader steps over them.
static int skipped_keyword(int id)
{
    return id == QV_KEYWORD_typename || id == QV_KEYWORD_template || id == QV_KEYWORD_class ||
           id == QV_KEYWORD_struct || id == QV_KEYWORD_union || id == QV_KEYWORD_enum;
}

// Returns the record when positive, 0 when the first name is unknown, -1 when the tokens do not
// form a usable qualified name, and -2 for `A::*` in QNAME_QUALIFIER mode. With a usable nameId
// the first name comes from the caller and *pos must be just behind it; otherwise the name is read
// at *pos. Work is done on the local p, and *pos and *next are written only on success.
int resolve_qualified_name(QVPP *edt, unsigned char *tokens, int *pos, int end,
                           unsigned char *next, int mode, int nameId)
{
    int savedLine = edt->lineNo;
    int p = *pos;
    unsigned char uu = 0;
    int rec = 0, varpos = QV_KEYW_hasName_noDef;
    if (nameId > 0 && nameId < QV_KEYW_BASE && !(nameId >= QV_KEYW_hasName_noDef)) {
        varpos = nameId;
        rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
    } else {
        int kind = QV_SEARCH_ALL;
        int global = 0;
        int q = peek(edt, tokens, p, end, &uu);
        if (q < end && tokens[q] == ':') {
            if (!is_scope_at(tokens, q, end))
                goto fail_form;
            // A leading `::` restricts the first lookup to global scope and also turns off the
            // `A::*` answer below.
            kind = QV_SEARCH_GLOBAL;
            global = 1;
            p = q + 2;
            q = peek(edt, tokens, p, end, &uu);
        }
        // At most eight prefix keywords are skipped. Names and keywords share the same five-byte
        // token, a head byte and a four-byte id, and ids from QV_KEYW_BASE up are keywords.
        for (int guard = 0; uu == QV_HEAD_BYTE_VARIABLE && q + 5 <= end && guard < 8; guard++) {
            int id = lk_token_id(edt, tokens, q);
            if (id < QV_KEYW_BASE || !skipped_keyword(id))
                break;
            p = q + 5;
            q = peek(edt, tokens, p, end, &uu);
        }
        if (uu == QV_HEAD_BYTE_parapos && q + 5 <= end) {
            // The token already carries a record position instead of a name, so no lookup is
            // needed, but the position is checked before it is used.
            rec = precode_i32(tokens + q + 1);
            if (!lk_record_ok(edt, rec))
                goto fail_form;
            varpos = GET_PARA_VALUE(edt, rec);
            p = q + 5;
        } else if (uu == QV_HEAD_BYTE_VARIABLE && q + 5 <= end) {
            int id = lk_token_id(edt, tokens, q);
            if (id >= QV_KEYW_BASE)
                goto fail_form;
            p = q + 5;
            // A qualifier has to be followed by `::` or by template arguments. `A::*` is a
            // pointer-to-member declarator, so it gets its own result and leaves the position
            // before `A`.
            if (mode == QNAME_QUALIFIER) {
                int r = peek(edt, tokens, p, end, &uu);
                if (is_scope_at(tokens, r, end)) {
                    unsigned char u2;
                    int s = peek(edt, tokens, r + 2, end, &u2);
                    if (s < end && tokens[s] == '*' && !global) {
                        edt->lineNo = savedLine;
                        return -2;
                    }
                } else if (!is_angle_at(tokens, r, end)) {
                    goto fail_form;
                }
            }
            varpos = id;
            rec = QV_compile_get_variablename(edt, &varpos, kind);
            // A name that ordinary lookup does not find may still be that of a base of the class
            // at DeepPos. The search works on copies because find_base_class_record overwrites the
            // name with a record.
            if (varpos == QV_KEYW_hasName_noDef) {
                int vp = 0, cls = id;
                if (edt->DeepPos && find_base_class_record(edt, &vp, &cls, edt->DeepPos)) {
                    rec = cls;
                    varpos = vp;
                }
            }
        } else {
            goto fail_form;
        }
    }
    if (varpos == QV_KEYW_hasName_noDef || !lk_record_ok(edt, rec)) {
        // The same base-class fallback for a name supplied by the caller. It jumps past the varpos
        // test, since a base record has been found even though varpos still says undefined.
        if (nameId > 0 && nameId < QV_KEYW_BASE && edt->DeepPos) {
            int vp = 0, cls = nameId;
            if (find_base_class_record(edt, &vp, &cls, edt->DeepPos) && lk_record_ok(edt, cls)) {
                rec = cls;
                goto refine;
            }
        }
        edt->lineNo = savedLine;
        return 0;
    }
refine:
    // Each pass consumes one step of the name (a namespace chain, template arguments or one
    // `::member`) and then re-examines the new record, so the kinds can follow each other in any
    // order. The loop ends when nothing more applies, or after 256 passes.
    for (int guard = 0; guard < 256; guard++) {
        for (int k = 0; k < 64 && lk_kind(edt, rec) == QV_VAR_using; k++) {
            int target = GET_PARA_VALUE(edt, rec);
            if (!lk_record_ok(edt, target))
                goto fail_form;
            rec = target;
        }
        int q = peek(edt, tokens, p, end, &uu);
        int kind = lk_kind(edt, rec);
        if ((kind == QV_VAR_namespace || kind == QV_VAR_defspace) && !is_angle_at(tokens, q, end)) {
            int ns = GET_PARA_VALUE(edt, rec);
            if (ns <= 0)
                goto fail_form;
            // The namespace id is passed negated, and the callee moves p past what it reads. Its
            // result goes round the loop again, so a using-declaration or class found there is
            // followed further.
            int r = QV_compile_get_namespace_element(edt, tokens, &p, end, -ns, &uu, 0);
            if (!lk_record_ok(edt, r))
                goto fail_form;
            rec = r;
            continue;
        }
        // A `<` after anything but a template is a failure here. In QNAME_NO_INSTANCE mode this
        // step is skipped, so the template itself is returned with *pos still before the `<`.
        if (is_angle_at(tokens, q, end) && mode != QNAME_NO_INSTANCE) {
            if (kind != QV_VAR_template)
                goto fail_form;
            int name = lk_defining_name(edt, rec);
            int ip = q;
            int inst = instantiate_template(edt, tokens, &ip, end, rec, &name, 0, 0);
            if (!lk_record_ok(edt, inst))
                goto fail_form;
            rec = inst;
            p = ip;
            continue;
        }
        if (!is_class_typedef(edt, rec) || !is_scope_at(tokens, q, end))
            break;
        unsigned char u2;
        int m = peek(edt, tokens, q + 2, end, &u2);
        // What follows `::` is not a name, for example `*` or `~`. Since p was not moved, the
        // class is returned and the caller still sees the `::`.
        if (u2 != QV_HEAD_BYTE_VARIABLE || m + 5 > end)
            break;
        int member = lk_token_id(edt, tokens, m);
        int cls = rec;
        // Members can only be searched in a completed class, so one whose VAR_EDGEpos byte is zero
        // is completed first.
        if (QV_VAR_FIELD(edt, class_of(edt, rec), VAR_EDGEpos, unsigned char) == 0)
            cls = completed(edt, rec);
        int where = cls;
        int found = member < QV_KEYW_BASE ? find_class_member(edt, &where, member, 1, 1) : 0;
        // This mode stops at the last class. For `A::B::f` with f a function, the first pass moves
        // to B, the second finds that f is no class and returns B with *pos on `f`. An unknown
        // member ends the same way, not as a failure.
        if (mode == QNAME_LAST_CLASS &&
            (!found || !(is_class_typedef(edt, found) || is_class_template(edt, found)))) {
            p = m;
            q = m;
            uu = u2;
            break;
        }
        if (!found)
            goto fail_form;
        p = m + 5;
        rec = found;
        q = peek(edt, tokens, p, end, &uu);
        if (lk_kind(edt, rec) == QV_VAR_template && is_angle_at(tokens, q, end)) {
            if (mode == QNAME_NO_INSTANCE) {
                p = q;
                break;
            }
            // The current class is cleared while a member template is instantiated. It is put back
            // before the result is tested, so the failure path restores it as well.
            int savedClass = edt->func_class_Parapos;
            edt->func_class_Parapos = 0;
            int name = lk_defining_name(edt, rec);
            int ip = q;
            int inst = instantiate_template(edt, tokens, &ip, end, rec, &name, 0, 0);
            edt->func_class_Parapos = savedClass;
            if (!lk_record_ok(edt, inst))
                goto fail_form;
            rec = inst;
            p = ip;
        }
    }
    {
        // The token is read again so that *next matches the final p whichever way the loop ended.
        // *pos stays at p, not at the token found.
        int q = peek(edt, tokens, p, end, &uu);
        (void)q;
        *pos = p;
        if (next)
            *next = uu;
        return rec;
    }
fail_form:
    edt->lineNo = savedLine;
    return -1;
}

/* ------------------------------------------------------------------------
 * Base classes by name
 */
typedef struct BASE_WALK {
    int name;                   /* the name sought */
    int mode;                   /* 0 vector ends in name, 1 last component, 2 template */
    int hit;                    /* the base found */
} BASE_WALK;

// Modes 0 and 1 share one test: the whole name or its last component must equal the name sought.
// Mode 2 compares the name of the template the base was made from, so a base that is not an
// instance never matches.
static int base_matches(QVPP *edt, BASE_WALK *w, int base)
{
    int own = lk_defining_name(edt, base);
    if (w->mode == 2) {
        int tpl = QV_VAR_FIELD(edt, base, VAR_tempClasspos, int);
        return IS_PARA_STATE(edt, base, QV_VSTATE_class_from_temp) && lk_record_ok(edt, tpl) &&
               lk_defining_name(edt, tpl) == w->name;
    }
    return own == w->name || lk_last_component(edt, own) == w->name;
}

// Depth-first search in order of the base entries: each base is tested before its own bases, and
// the first match wins. The starting class itself is never tested.
static int walk_bases(QVPP *edt, BASE_WALK *w, int cls, int depth)
{
    if (depth > BASE_WALK_DEPTH || !lk_record_ok(edt, cls))
        return 0;
    cls = class_of(edt, cls);
    int first, end;
    lk_member_range(edt, cls, &first, &end);
    // Base entries stand at the front of the member range, so the loop ends at the first entry of
    // another kind.
    for (int p = first; lk_is_base_entry_at(edt, p, end); p += THIS_ITEM_LEN(edt, p)) {
        int b = lk_base_of_entry(edt, p);
        if (!b)
            continue;
        if (base_matches(edt, w, b)) {
            w->hit = b;
            return 1;
        }
        if (walk_bases(edt, w, b, depth + 1))
            return 1;
    }
    return 0;
}

// Returns the name of the matching base and fills vector with its path; a plain name becomes {1;
// name}. When nothing matches it returns 0 and leaves vector untouched.
int find_base_class_path(QVPP *edt, int nameId, int *vector, int classRecord)
{
    BASE_WALK w = { nameId, 0, 0 };
    if (!walk_bases(edt, &w, classRecord, 0))
        return 0;
    int own = lk_defining_name(edt, w.hit);
    if (!lk_vector_of(edt, own, vector)) {
        vector[0] = 1;
        vector[1] = own;
    }
    return own;
}

// *nameId is both input and output: it brings in the name and takes away the record of the base.
// On a 0 return neither argument has been changed.
int find_base_class_record(QVPP *edt, int *varpos, int *nameId, int classRecord)
{
    BASE_WALK w = { *nameId, 1, 0 };
    if (!walk_bases(edt, &w, classRecord, 0))
        return 0;
    *nameId = w.hit;
    *varpos = GET_PARA_VALUE(edt, w.hit);
    return 1;
}

// On success *classRecord is replaced by the matching instance, so a caller that still needs the
// starting class must keep its own copy.
int find_base_instance_of_template(QVPP *edt, int *classRecord, int templateName, int *record)
{
    BASE_WALK w = { templateName, 2, 0 };
    if (!walk_bases(edt, &w, *classRecord, 0))
        return 0;
    *record = w.hit;
    *classRecord = w.hit;
    return 1;
}

// Tries the name from the namespace of the class, then from that of each direct base. The retries
// all start from the same tokens because a failed resolve_qualified_name leaves *pos alone.
int lookup_in_class_and_bases(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              int classRecord, int nameId, unsigned char *next)
{
    if (!lk_record_ok(edt, classRecord))
        return resolve_qualified_name(edt, tokens, pos, end, next, QNAME_LAST_CLASS, nameId);
    int saved, area[NS_VECTOR_WORDS];
    // When no switch is needed saved becomes -1 and area stays unfilled; leave_declaring_namespace
    // then does nothing. Every enter must be paired with a leave before returning.
    enter_declaring_namespace(edt, classRecord, &saved, area);
    int r = resolve_qualified_name(edt, tokens, pos, end, next, QNAME_LAST_CLASS, nameId);
    leave_declaring_namespace(edt, saved, area);
    if (r > 0)
        return r;
    int cls = class_of(edt, classRecord);
    int first, end2;
    lk_member_range(edt, cls, &first, &end2);
    for (int p = first; lk_is_base_entry_at(edt, p, end2); p += THIS_ITEM_LEN(edt, p)) {
        int b = lk_base_of_entry(edt, p);
        // By now curNS is the caller's namespace again, and bases declared in it are skipped.
        if (!b || QV_get_nsID_pos(edt, b) == edt->curNS)
            continue;
        enter_declaring_namespace(edt, b, &saved, area);
        int rb = resolve_qualified_name(edt, tokens, pos, end, next, QNAME_LAST_CLASS, nameId);
        leave_declaring_namespace(edt, saved, area);
        if (rb > 0)
            return rb;
    }
    // If no base helps, the result of the first attempt is returned, which keeps the difference
    // between 0 and -1.
    return r;
}

// The leading `::` is optional here. Unlike resolve_qualified_name, this function moves *pos even
// when it fails: it is left on the token that could not be resolved.
int resolve_global_scope_name(QVPP *edt, unsigned char *tokens, int *pos, int end,
                              unsigned char *next, int *varpos, int *record)
{
    unsigned char uu = 0;
    int start = *pos;
    int q = sget_nextchar_fast(edt, tokens, start, end, &uu);
    *record = 0;
    if (is_scope_at(tokens, q, end))
        q = sget_nextchar_fast(edt, tokens, q + 2, end, &uu);
    if (uu != QV_HEAD_BYTE_VARIABLE || q + 5 > end) {
        *varpos = QV_KEYW_noName;
        *pos = q;
        if (next)
            *next = uu;
        return 0;
    }
    int savedLine = edt->lineNo;
    int id = lk_token_id(edt, tokens, q);
    int vp = id;
    // Keywords are not looked up; rec stays 0 and they take the fallback below.
    int rec = id < QV_KEYW_BASE ? QV_compile_get_variablename(edt, &vp, QV_SEARCH_GLOBAL) : 0;
    if (vp == QV_KEYW_hasName_noDef || !lk_record_ok(edt, rec)) {
        edt->lineNo = savedLine;
        // The second attempt starts again in front of the `::` and asks for an element of
        // namespace 0.
        int p = start;
        unsigned char u2 = 0;
        int r = QV_compile_get_namespace_element(edt, tokens, &p, end, 0, &u2, 0);
        *varpos = QV_KEYW_hasName_noDef;
        if (lk_record_ok(edt, r)) {
            *record = r;
            *varpos = GET_PARA_VALUE(edt, r);
            *pos = p;
            if (next)
                *next = u2;
        } else {
            *pos = q;
            if (next)
                *next = uu;
        }
        return *record;
    }
    int p = q + 5;
    *record = rec;
    *varpos = vp;
    int kind = lk_kind(edt, rec);
    if ((kind == QV_VAR_namespace || kind == QV_VAR_defspace) && GET_PARA_VALUE(edt, rec) > 0) {
        // Reading past the namespace is tried on a copy of the position. If no element follows,
        // the namespace record itself is the result and *pos stays just behind its name.
        int p2 = p;
        unsigned char u2 = 0;
        int r = QV_compile_get_namespace_element(edt, tokens, &p2, end, -GET_PARA_VALUE(edt, rec), &u2, 0);
        if (lk_record_ok(edt, r)) {
            *record = r;
            *varpos = GET_PARA_VALUE(edt, r);
            p = p2;
        }
    }
    *pos = p;
    sget_nextchar_fast(edt, tokens, p, end, &uu);
    if (next)
        *next = uu;
    return *record;
}

/* ------------------------------------------------------------------------
 * Constructor qualifiers and member-qualified names
 */
int find_qualifier_class(QVPP *edt, int record)
{
    if (!lk_record_ok(edt, record))
        return 0;
    int name = lk_defining_name(edt, record);
    int vec[NS_VECTOR_WORDS];
    int isVector = lk_vector_of(edt, name, vec);
    // For a vector name the text is in the last component, and vec[0] is the index of that
    // component as well as the count.
    int last = isVector ? vec[vec[0]] : name;
    if (!lk_hash_ok(edt, last))
        return 0;
    // The length is checked against the used part of the hash table before the text is read.
    int len = QV_hashGetNamelen(edt->qv_hashptr, last);
    if (len <= 0 || last + HASH_NAME_POS + len > edt->qv_hashptr->used)
        return 0;
    const char *text = QV_hashGetNamestrA(edt->qv_hashptr, last);
    int segStart = 0;
    for (int i = 0; i + 1 < len; i++) {
        if (text[i] != ':' || text[i + 1] != ':')
            continue;
        int xlen = i - segStart;
        const char *x = text + segStart;
        const char *rest = text + i + 2;
        int restLen = len - i - 2;
        int ctor = xlen > 0 && restLen >= xlen && memcmp(rest, x, (size_t)xlen) == 0 &&
                   (restLen == xlen || rest[xlen] == '<');
        if (ctor) {
            // Only the repeated segment is looked up, so for `A::B::B` the name is `B`. It must
            // already be in the hash; nothing is added here.
            int xid = QV_hashFindA(edt->qv_hashptr, x, xlen);
            if (xid <= 0)
                return 0;
            int fc = edt->func_class_Parapos;
            // The class being compiled is preferred when its name matches, without going through
            // the binding.
            if (lk_record_ok(edt, fc) && lk_defining_name(edt, fc) == xid)
                return fc;
            int b;
            if (isVector) {
                // The class lies in the same namespace as its constructor, so replacing the last
                // component gives its name: {2; N; `A::A`} becomes {2; N; `A`}.
                vec[vec[0]] = xid;
                b = lk_binding(edt, lk_vector_id(edt, vec, 0));
            } else {
                b = lk_binding(edt, xid);
            }
            if (!b)
                return 0;
            int c = class_of(edt, b);
            return lk_is_class(edt, c) ? c : 0;
        }
        segStart = i + 2;
        // Steps over the second colon, so the next segment starts cleanly behind the `::`.
        i++;
    }
    return 0;
}

// Gives the class only if the function at temp_funcPos belongs to that same class, otherwise 0.
int match_current_class_qualifier(QVPP *edt, int record)
{
    int c = find_qualifier_class(edt, record);
    if (!c || !lk_record_ok(edt, edt->temp_funcPos))
        return 0;
    return QV_Get_STRUCT_parent(edt, edt->temp_funcPos) == c ? c : 0;
}

// Builds the text of the enclosing class, the class and the member in one buffer, with n as the
// running length, and enters it in the name hash. Returns the hash position, or 0 on failure.
int make_member_qualified_name(QVPP *edt, int classRecord, int nameId)
{
    if (!lk_record_ok(edt, classRecord))
        return 0;
    char buf[8192];
    int n = 0;
    int parent = QV_Get_STRUCT_parent(edt, classRecord);
    if (parent > 0 && lk_record_ok(edt, parent))
        n = QV_compile_get_classename_from_para(edt, parent, buf, (int)sizeof buf, 0, classRecord, 0);
    int own = lk_defining_name(edt, classRecord);
    // A class with a negative name takes the name of its parent class; without a usable parent
    // nothing is appended.
    if (own < 0)
        own = parent > 0 && lk_record_ok(edt, parent) ? lk_defining_name(edt, parent) : 0;
    if (own > 0)
        n = QV_compile_get_name_varpos(edt, own, buf, (int)sizeof buf, n);
    // Needs room for both colons and the terminating zero; with a buffer of 8192 bytes the last n
    // accepted is 8188.
    if (n + 2 < (int)sizeof buf - 1) {
        buf[n++] = ':';
        buf[n++] = ':';
        buf[n] = 0;
    }
    n = QV_compile_get_name_varpos(edt, nameId, buf, (int)sizeof buf, n);
    if (n <= 0)
        return 0;
    int id = QV_hashAddA(&edt->qv_hashptr, buf, n);
    // A failed entry is reported here, and the caller still receives 0.
    if (!id)
        QV_compile_err(1111, edt, LOC_MEMBER_NAME, 0, 0, 0, QV_LINE_ERR);
    return id;
}
