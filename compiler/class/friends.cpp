/* friends.cpp - friend records and the predicates that member access asks:
 * is the code being compiled inside the member's class, or named a friend
 * by the class (directly, through a base, or through an enclosing class).
 *
 * A friend record is a member record of the befriending class named
 * QV_KEYW_ClassFriend, of kind QV_VAR_friend; VAR_FRIENDpos holds the
 * friend's name id and VAR_FRIENDparaPos the friend's symbol when the name
 * was declared before (a function chain or a class typedef), else 0. A
 * friend written through its class (`B::f`, `B::B`, `B::~B`) names that
 * member; constructors and destructors match only in that class.
 */
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/lookup_util.h"

#define LOC_FRIEND_MEMBER   1711
#define LOC_FRIEND_QUALIFIER 3
#define FRIEND_DEPTH        32

void add_friend_record(QVPP *edt, int nameId, int record, int line)
{
    int r = QV_compile_create_variable(edt, QV_KEYW_ClassFriend, line > 0 ? line : edt->lineNo, 0, 0);
    if (!r)
        return;
    VAR_HEAD *h = QV_var_head(edt, r);
    h->type = h->baseType = QV_VAR_friend;
    QV_VAR_FIELD(edt, r, VAR_FRIENDpos, int) = nameId;
    QV_VAR_FIELD(edt, r, VAR_FRIENDparaPos, int) = cls_record_ok(edt, record) ? record : 0;
}

/* The member a qualified friend names in class scope: the id written at p
 * (after `~` for a destructor), the class's own name for its constructors,
 * an operator function's name; *pos moves behind the name. 0 when no name
 * can be read there. */
static int friend_member_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int scope, int *written)
{
    unsigned char c = 0;
    int p = cls_next(edt, tokens, *pos, end, &c);
    int tilde = c == '~';
    if (tilde)
        p = cls_next(edt, tokens, p + 1, end, &c);
    int id = cls_token_id(edt, tokens, p, end);
    if (id < 0 && cls_record_ok(edt, -id))
        id = QV_PARA_NAME(edt, -id);
    *written = id;
    if (id == QV_KEYWORD_operator && !tilde) {
        int q = p + cls_token_size(tokens, p, end);
        int savedDeep = edt->DeepPos;
        edt->DeepPos = scope;
        unsigned char nc = 0;
        int op = parse_operator_name(edt, tokens, &q, end, 0, &nc, OPNAME_DECLARATION);
        edt->DeepPos = savedDeep;
        *pos = q;
        *written = op;
        return op;
    }
    if (!cls_is_plain_name(id)) {
        *pos = p;
        return 0;
    }
    *pos = p + cls_token_size(tokens, p, end);
    if (tilde)
        return QV_KEYW_DESTRUCTOR;
    int q = cls_peek(edt, tokens, *pos, end, &c);
    if (id == lk_last_component(edt, QV_PARA_NAME(edt, scope)) && !cls_is_scope(tokens, q, end))
        return QV_KEYW_CONSTRUCTOR;
    return id;
}

/* A friend declaration written with a body: the position of its `{`, or -1
 * when `;` (or the end of the enclosing group) comes first. */
static int friend_body_at(QVPP *edt, unsigned char *tokens, int p, int end)
{
    unsigned char c = 0;
    while ((p = cls_peek(edt, tokens, p, end, &c)) < end) {
        if (c < QV_HEAD_BYTE_END) {
            p += cls_token_size(tokens, p, end);
            continue;
        }
        if (c == '{')
            return p;
        if (c == ';' || c == '}' || c == ')' || c == ']')
            return -1;
        p = c == '(' || c == '[' ? cls_skip_group(edt, tokens, p, end) : p + 1;
    }
    return -1;
}

int friend_name_at(QVPP *edt, unsigned char *tokens, int pos, int end)
{
    unsigned char c = 0;
    int line = edt->lineNo, file = edt->qv_headCurrentNo;
    int p = cls_next(edt, tokens, pos, end, &c);
    int result = 0, leading = cls_is_scope(tokens, p, end);
    if (leading)
        p = cls_next(edt, tokens, p + 2, end, &c);
    for (int guard = 0; p < end && guard < 64; guard++) {
        if (c == '~')
            p = cls_next(edt, tokens, p + 1, end, &c);
        int id = cls_token_id(edt, tokens, p, end);
        if (id == QV_KEYWORD_operator) {
            result = 1;
            break;
        }
        if (id == QV_KEYW_noName || cls_is_keyword(id)) {
            /* nothing after `::`: reported as the friend's name */
            result = guard > 0 || leading;
            break;
        }
        p = cls_next(edt, tokens, p + cls_token_size(tokens, p, end), end, &c);
        if (c == '<')
            p = cls_next(edt, tokens, cls_skip_group(edt, tokens, p, end), end, &c);
        if (!cls_is_scope(tokens, p, end)) {
            result = c == '(' || c == ';';
            break;
        }
        p = cls_next(edt, tokens, p + 2, end, &c);
    }
    edt->lineNo = line;
    edt->qv_headCurrentNo = file;
    return result;
}

int parse_friend_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar)
{
    unsigned char c = 0;
    int p = cls_next(edt, tokens, *pos, end, &c);
    int name = 0, record = 0, scope = 0, global = 0;
    if (cls_is_scope(tokens, p, end)) {
        global = 1;
        p = cls_next(edt, tokens, p + 2, end, &c);
    }
    while (p < end) {
        if (scope) {
            int written = 0, errors = edt->lineErr;
            int id = friend_member_name(edt, tokens, &p, end, scope, &written);
            if (!id) {
                /* No member name after `::`: the class itself is not
                 * what the declaration names. */
                if (edt->lineErr == errors) {
                    int q = cls_peek(edt, tokens, p, end, &c);
                    report_token_error(2589, edt, tokens, &q, end, 0, QV_LINE_ERR);
                }
                name = record = 0;
                break;
            }
            name = id;
            int cls = scope;
            int m = find_class_member(edt, &cls, id, id > 0, 1);
            if (!m) {
                QV_compile_err(2039, edt, written, scope, LOC_FRIEND_MEMBER, 0, QV_LINE_ERR);
                record = 0;
                break;
            }
            record = m;
        } else {
            int id = cls_token_id(edt, tokens, p, end);
            if (id < 0 && cls_record_ok(edt, -id)) {
                /* A name the scanner already bound to its record. */
                record = -id;
                id = QV_PARA_NAME(edt, record);
            } else if (!cls_is_plain_name(id)) {
                if (global) {
                    int q = p;
                    report_token_error(2589, edt, tokens, &q, end, 0, QV_LINE_ERR);
                }
                break;
            } else {
                int vp = id;
                int found = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
                record = cls_not_found(vp) ? 0 : found;
            }
            name = id;
            p += cls_token_size(tokens, p, end);
            int kind = cls_record_ok(edt, record) ? cls_kind(edt, record) : 0;
            int q = cls_peek(edt, tokens, p, end, &c);
            if ((kind == QV_VAR_namespace || kind == QV_VAR_defspace) && cls_is_scope(tokens, q, end)) {
                /* ns::name: the namespace elements up to the first name
                 * that is no namespace. */
                unsigned char uu = 0;
                int target = QV_compile_get_namespace_element(edt, tokens, &p, end,
                                                              -GET_PARA_VALUE(edt, record), &uu, 1);
                if (!cls_record_ok(edt, target)) {
                    name = record = 0;
                    break;
                }
                record = target;
                name = QV_PARA_NAME(edt, target);
            }
        }
        int q = cls_peek(edt, tokens, p, end, &c);
        if (c == '<') {
            /* Template arguments of the friend are not part of its name. */
            p = cls_skip_group(edt, tokens, cls_next(edt, tokens, q, end, &c), end);
            q = cls_peek(edt, tokens, p, end, &c);
        }
        if (!cls_is_scope(tokens, q, end))
            break;
        scope = cls_class_of(edt, record);
        if (!scope) {
            if (cls_record_ok(edt, record))
                QV_compile_err(2653, edt, 0, record, LOC_FRIEND_QUALIFIER, 0, QV_LINE_ERR);
            else
                QV_compile_err(2653, edt, QV_KEYW_hasName_noDef, name, LOC_FRIEND_QUALIFIER, 0, QV_LINE_ERR);
            name = record = 0;
            break;
        }
        p = q + 2;
    }
    if (name) {
        add_friend_record(edt, name, record, edt->lineNo);
        /* A member of another class or namespace is defined where it
         * belongs, never in the befriending class. */
        int body = friend_body_at(edt, tokens, p, end);
        if (body >= 0 && cls_record_ok(edt, record) && cls_is_function(edt, record))
            QV_compile_err(2239, edt, record, 0, 0, 0, QV_LINE_ERR);
    }
    p = cls_skip_declaration(edt, tokens, p, end);
    if (p > *pos && p <= end && tokens[p - 1] == ';')
        p--;
    *pos = p;
    if (nextChar)
        *nextChar = p < end ? tokens[p] : 0;
    return name ? name : 1;
}

/* The name of the function being compiled carries an operator number. */
static int compiling_operator_function(QVPP *edt)
{
    int f = edt->compiling_funcParapos;
    if (!cls_record_ok(edt, f))
        return 0;
    int name = QV_PARA_NAME(edt, f);
    return cls_is_plain_name(name) && get_operator_number(edt, name) > 0;
}

/* The candidate (name id name, record cand) is named by friend record r. */
/* The template a class or function was generated from, 0 when none. */
static int generated_from(QVPP *edt, int cand)
{
    if (!cls_record_ok(edt, cand))
        return 0;
    int t = 0;
    if (cls_is_function(edt, cand) && IS_PARA_STATE(edt, cand, QV_VSTATE_func_from_temp))
        t = QV_VAR_FIELD(edt, cand, VAR_tempFuncpos, int);
    else if (!cls_is_function(edt, cand) && IS_PARA_STATE(edt, cand, QV_VSTATE_class_from_temp))
        t = QV_VAR_FIELD(edt, cand, VAR_tempClasspos, int);
    return cls_record_ok(edt, t) && cls_kind(edt, t) == QV_VAR_template ? find_primary_template(edt, t, NULL)
                                                                          : 0;
}

static int friend_matches(QVPP *edt, int r, int cand, int name)
{
    int fname = QV_VAR_FIELD(edt, r, VAR_FRIENDpos, int);
    int frec = QV_VAR_FIELD(edt, r, VAR_FRIENDparaPos, int);
    if (!cls_record_ok(edt, frec))
        frec = 0;
    /* A friend template befriends its instances. */
    int from = generated_from(edt, cand);
    if (from) {
        if (frec && cls_kind(edt, frec) == QV_VAR_template)
            return find_primary_template(edt, frec, NULL) == from;
        if (!frec && fname > 0 &&
            lk_last_component(edt, fname) == lk_last_component(edt, QV_PARA_NAME(edt, from)))
            return 1;
    }
    if (name == QV_KEYW_CONSTRUCTOR || name == QV_KEYW_DESTRUCTOR) {
        /* Only a qualified friend names these: the record's class must be
         * the candidate's. */
        return fname == name && frec && cls_class_of(edt, QV_Get_STRUCT_parent(edt, frec)) ==
                                            cls_class_of(edt, QV_Get_STRUCT_parent(edt, cand));
    }
    int last = lk_last_component(edt, name);
    if (fname == name || fname == last) {
        if (!frec || !cls_is_function(edt, frec) || !cls_is_function(edt, cand))
            return 1;
        for (int f = frec, guard = 0; cls_record_ok(edt, f) && guard < 4096; guard++) {
            if (f == cand)
                return 1;
            int next = QV_get_Func_Last_pos(edt, f);
            if (next == f)
                break;
            f = next;
        }
        /* A later declaration of the same function is another record. */
        return lk_last_component(edt, QV_PARA_NAME(edt, frec)) == last;
    }
    int flast = lk_last_component(edt, fname);
    if (flast != fname && (flast == name || flast == last))
        return !frec || frec == cand;
    return 0;
}

/* Some friend record of class cls names the candidate. */
static int named_friend(QVPP *edt, int cls, int cand, int name)
{
    cls = cls_class_of(edt, cls);
    int first = 0, end = 0;
    if (!cls || name == 0 || !cls_member_range(edt, cls, &first, &end))
        return 0;
    for (int p = first; (p = cls_member_next(edt, p, end)) != 0; p += THIS_ITEM_LEN(edt, p)) {
        if (cls_kind(edt, p) == QV_VAR_friend &&
            friend_matches(edt, p, cand, name))
            return 1;
    }
    return 0;
}

/* The class named by a class record or typedef: its name id. */
static int class_name(QVPP *edt, int cls)
{
    int c = cls_class_of(edt, cls);
    return c ? QV_PARA_NAME(edt, c) : 0;
}

int is_friend_of_class(QVPP *edt, int cls, int befriending)
{
    if (cls) {
        int c = cls_class_of(edt, cls);
        return c && named_friend(edt, befriending, c, class_name(edt, c));
    }
    int f = edt->compiling_funcParapos;
    if (!cls_record_ok(edt, f))
        return 0;
    int name = QV_PARA_NAME(edt, f);
    if (name < 0 && name != QV_KEYW_CONSTRUCTOR && name != QV_KEYW_DESTRUCTOR)
        return 0;
    if (compiling_operator_function(edt))
        return 1;
    return named_friend(edt, befriending, f, name);
}

static int friend_in_bases(QVPP *edt, int cls, int depth)
{
    cls = cls_class_of(edt, cls);
    int first = 0, end = 0;
    if (!cls || depth > FRIEND_DEPTH || !cls_member_range(edt, cls, &first, &end))
        return 0;
    for (int p = first; (p = cls_member_next(edt, p, end)) != 0; p += THIS_ITEM_LEN(edt, p)) {
        if (cls_kind(edt, p) != QV_VAR_classbase)
            continue;
        int base = QV_VAR_FIELD(edt, p, VAR_BASE_CLASSpos, int);
        if (is_friend_of_class(edt, 0, base) || friend_in_bases(edt, base, depth + 1))
            return 1;
    }
    return 0;
}

int is_friend_via_bases(QVPP *edt, int classRecord)
{
    if (compiling_operator_function(edt))
        return 1;
    return friend_in_bases(edt, classRecord, 0);
}

int is_friend_via_enclosing(QVPP *edt, int classRecord, int befriending)
{
    for (int c = classRecord, guard = 0; cls_record_ok(edt, c) && guard < FRIEND_DEPTH; guard++) {
        int k = cls_class_of(edt, c);
        if (!k)
            return 0;
        if (is_friend_of_class(edt, k, befriending))
            return 1;
        c = QV_VAR_FIELD(edt, k, VAR_STRUCTParentpos, int);
    }
    return 0;
}

int is_inside_class_of(QVPP *edt, int classRecord, int member)
{
    if (!cls_record_ok(edt, member))
        return 0;
    int owner = QV_Get_STRUCT_parent(edt, member);
    if (owner <= 0)
        return 0;
    for (int c = classRecord, guard = 0; cls_record_ok(edt, c) && guard < 64; guard++) {
        if (c == owner || cls_class_of(edt, c) == cls_class_of(edt, owner))
            return 1;
        c = QV_VAR_FIELD(edt, c, VAR_STRUCTParentpos, int);
    }
    return 0;
}
