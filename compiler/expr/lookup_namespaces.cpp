/* lookup_namespaces.cpp - namespaces: the current path, the namespace tree,
 * the enclosing namespaces, using-directives and `using namespace` targets.
 *
 * A name declared in a namespace is entered in the name hash under its
 * vector name {count; id1 .. idn}; its file-scope binding is the record.
 * NSname holds the current path with one spare slot, {count; id1 ..
 * id(count-1); slot} (count = components + 1), so that the qualified name
 * of N in the current namespace is NSname with N in the slot. Using-
 * directives are kind-26 records chained from last_using_nsPos through
 * their VAR_LastPos words, most recent first; each value word is the
 * nominated namespace id.
 */
#include "compiler/expr/lookup_util.h"
#include "compiler/front.h"

#define USING_CHAIN_MAX 100000  /* a chain longer than this is damaged */
#define LOC_PATH_NAME 1556      /* the qualified name could not be entered */

NAME_TREE *find_namespace_node(NAME_TREE *first, NAME_TREE *end, int nsID)
{
    if (first == NULL || nsID == 0)
        return NULL;
    for (NAME_TREE *n = first; n < end; n++) {
        if (n->nsID == nsID)
            return n;
        if (n->treePtr != NULL && n->treeCnt > 0) {
            NAME_TREE *hit = find_namespace_node(n->treePtr, n->treePtr + n->treeCnt, nsID);
            if (hit)
                return hit;
        }
    }
    return NULL;
}

static NAME_TREE *node_of(QVPP *edt, int nsID)
{
    NAME_TREE *root = &edt->treeNamePtr;
    if (nsID == 0)
        return NULL;
    return find_namespace_node(root->treePtr, root->treePtr + (root->treePtr ? root->treeCnt : 0), nsID);
}

/* The vector name of a namespace (its record's name, or the node's plain
 * name as a one-component path) into v. */
static void namespace_vector(QVPP *edt, const NAME_TREE *node, int *v)
{
    int name = node->varpos;
    if (lk_record_ok(edt, node->varParapos))
        name = QV_PARA_NAME(edt, node->varParapos);
    if (!lk_vector_of(edt, name, v)) {
        v[0] = 1;
        v[1] = name;
    }
}

/* The namespace's path plus ids[0 .. count-1] as a hash position, 0 when
 * the vector does not fit or is not entered. */
static int namespace_name(QVPP *edt, int nsID, const int *ids, int count)
{
    NAME_TREE *node = node_of(edt, nsID);
    if (!node || count < 1)
        return 0;
    int v[NS_VECTOR_WORDS];
    namespace_vector(edt, node, v);
    if (v[0] + count >= NS_DEEP)
        return 0;
    for (int k = 0; k < count; k++)
        v[1 + v[0] + k] = ids[k];
    v[0] += count;
    return lk_vector_id(edt, v, 0);
}

int enter_namespace(QVPP *edt, int nsID)
{
    NAME_TREE *node = node_of(edt, nsID);
    if (!node)
        return 0;
    int v[NS_VECTOR_WORDS];
    namespace_vector(edt, node, v);
    if (v[0] + 1 >= NS_DEEP)
        return 0;
    memcpy(edt->NSname, v, 4 * (size_t)(v[0] + 1));
    edt->NSname[0] = v[0] + 1;
    edt->NSname[v[0] + 1] = 0;
    edt->curNS = nsID;
    return nsID;
}

void enter_declaring_namespace(QVPP *edt, int record, int *savedId, int *saveArea)
{
    *savedId = -1;
    if (!lk_record_ok(edt, record))
        return;
    int ns = QV_get_nsID_pos(edt, record);
    if (ns == 0 || ns == edt->curNS) {
        int tpl = QV_VAR_FIELD(edt, record, VAR_tempFuncpos, int);
        if (!IS_PARA_STATE(edt, record, QV_VSTATE_func_from_temp) || !lk_record_ok(edt, tpl))
            return;
        ns = QV_get_nsID_pos(edt, tpl);
        if (ns == 0 || ns == edt->curNS)
            return;
    }
    if (!node_of(edt, ns))
        return;
    /* The path is saved whatever the old namespace, so that leaving puts
     * back exactly what was there. */
    *savedId = edt->curNS;
    memcpy(saveArea, edt->NSname, sizeof edt->NSname);
    edt->curNS = 0;
    enter_namespace(edt, ns);
}

void leave_declaring_namespace(QVPP *edt, int savedId, const int *saveArea)
{
    if (savedId == -1)
        return;
    memcpy(edt->NSname, saveArea, sizeof edt->NSname);
    edt->curNS = savedId;
}

/* Walks the using-directive chain: the k-th record, 0 at its end. */
static int next_directive(QVPP *edt, int rec)
{
    int n = rec ? QV_get_Func_Last_pos(edt, rec) : edt->last_using_nsPos;
    return lk_record_ok(edt, n) && n != rec ? n : 0;
}

int lookup_in_directed_namespace(QVPP *edt, int nameId, int nsID)
{
    int guard = 0;
    for (int d = next_directive(edt, 0); d && guard < USING_CHAIN_MAX; d = next_directive(edt, d), guard++) {
        if (GET_PARA_VALUE(edt, d) != nsID)
            continue;
        return lk_binding(edt, namespace_name(edt, nsID, &nameId, 1));
    }
    return 0;
}

int lookup_via_using_directives(QVPP *edt, const int *ids, int count, int skip)
{
    if (ids == NULL || count < 1)
        return 0;
    int guard = 0;
    for (int d = next_directive(edt, 0); d && guard < USING_CHAIN_MAX; d = next_directive(edt, d), guard++) {
        int rec = lk_binding(edt, namespace_name(edt, GET_PARA_VALUE(edt, d), ids, count));
        if (!rec)
            continue;
        if (lk_kind(edt, rec) == QV_VAR_defspace && edt->func_stable_cnt > 0 && rec >= edt->func_stable_cnt)
            continue;
        if (skip-- > 0)
            continue;
        return rec;
    }
    return 0;
}

/* A binding found under an enclosing namespace counts unless it is a class
 * made inside the function being compiled. */
static int binding_visible(QVPP *edt, int rec)
{
    if (edt->func_stable_cnt == 0 || rec < edt->func_stable_cnt)
        return 1;
    if (lk_is_class(edt, rec))
        return 0;
    if (lk_kind(edt, rec) == QV_VAR_template && QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_CLASS)
        return 0;
    return 1;
}

int lookup_in_enclosing_namespaces(QVPP *edt, int nameId)
{
    if (nameId <= 0 || lk_is_vector(edt, nameId))
        return 0;
    NAME_TREE *p = node_of(edt, edt->curNS);
    int v[NS_VECTOR_WORDS];
    for (int n = lk_path_length(edt) + 1; n >= 2; n--) {
        lk_path_vector(edt, n - 1, nameId, v);
        int rec = lk_binding(edt, lk_vector_id(edt, v, 0));
        if (rec && binding_visible(edt, rec))
            return rec;
        if (p) {
            for (int c = 0; p->treePtr && c < p->treeCnt; c++) {
                rec = lookup_in_directed_namespace(edt, nameId, p->treePtr[c].nsID);
                if (rec)
                    return rec;
            }
            p = p->parentPos ? node_of(edt, p->parentPos) : NULL;
        }
    }
    return lk_binding(edt, nameId);
}

int lookup_in_namespace_path(QVPP *edt, int *varpos, int *record, int depth)
{
    if (edt->curNS == 0 || *varpos > QV_KEYW_hasName_noDef || depth < 0 || depth >= edt->NSname[0])
        return 0;
    int name = *varpos == QV_KEYW_hasName_noDef ? *record
                                                : (lk_record_ok(edt, *record) ? lk_defining_name(edt, *record) : 0);
    if (name <= 0 || name >= QV_KEYW_hasName_noDef || lk_is_vector(edt, name))
        return 0;
    int v[NS_VECTOR_WORDS];
    if (depth == 0) {
        lk_path_vector(edt, lk_path_length(edt), name, v);
        int id = lk_vector_id(edt, v, 1);
        if (!id) {
            QV_compile_err(1111, edt, LOC_PATH_NAME, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
        int vp = id;
        *record = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
        *varpos = vp;
        return 1;
    }
    int comps = depth - 1 < lk_path_length(edt) ? depth - 1 : lk_path_length(edt);
    lk_path_vector(edt, comps, name, v);
    int id = lk_vector_id(edt, v, 0);
    int rec = lk_binding(edt, id);
    if (rec) {
        *record = rec;
        *varpos = GET_PARA_VALUE(edt, rec);
    } else {
        if (id)
            *record = id;
        *varpos = QV_KEYW_hasName_noDef;
    }
    return 1;
}

/* ------------------------------------------------------------------------
 * `using namespace` targets
 */
static NAME_TREE *child_named(NAME_TREE *node, int name)
{
    for (int k = 0; node && node->treePtr && k < node->treeCnt; k++)
        if (node->treePtr[k].varpos == name)
            return &node->treePtr[k];
    return NULL;
}

static NAME_TREE *parent_node(QVPP *edt, NAME_TREE *node)
{
    if (!node || node == &edt->treeNamePtr)
        return NULL;
    NAME_TREE *p = node->parentPos ? node_of(edt, node->parentPos) : NULL;
    return p ? p : &edt->treeNamePtr;
}

/* A child named name of a namespace nominated by a using-directive. */
static NAME_TREE *child_through_directives(QVPP *edt, int name)
{
    int guard = 0;
    for (int d = next_directive(edt, 0); d && guard < USING_CHAIN_MAX; d = next_directive(edt, d), guard++) {
        NAME_TREE *hit = child_named(node_of(edt, GET_PARA_VALUE(edt, d)), name);
        if (hit)
            return hit;
    }
    return NULL;
}

static int at_double_colon(QVPP *edt, unsigned char *tokens, int p, int end, int *after)
{
    unsigned char uu;
    int q = sget_nextchar_fast(edt, tokens, p, end, &uu);
    if (q + 1 < end && tokens[q] == ':' && tokens[q + 1] == ':') {
        *after = q + 2;
        return 1;
    }
    return 0;
}

void parse_using_namespace_target(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                  unsigned char *next, int *nsID)
{
    *nsID = -1;
    int p = *pos;
    unsigned char uu = 0;
    NAME_TREE *node = NULL;
    int after;
    if (at_double_colon(edt, tokens, p, end, &after)) {
        node = &edt->treeNamePtr;
        p = after;
    }
    int q = sget_nextchar_fast(edt, tokens, p, end, &uu);
    if (uu != QV_HEAD_BYTE_VARIABLE || q + 5 > end) {
        *pos = report_missing_before(edt, tokens, q, end, ';', 1293);
        if (next)
            sget_nextchar_fast(edt, tokens, *pos, end, next);
        return;
    }
    if (!node) {
        int first = lk_token_id(edt, tokens, q);
        NAME_TREE *cur = node_of(edt, edt->curNS);
        if (cur && cur->varpos == first) {
            node = parent_node(edt, cur);
        } else {
            for (NAME_TREE *n = cur ? cur : &edt->treeNamePtr; n; n = parent_node(edt, n))
                if (child_named(n, first)) {
                    node = n;
                    break;
                }
        }
        if (!node)
            node = &edt->treeNamePtr;
    }
    int target = 1;
    for (int guard = 0; guard < NS_DEEP; guard++) {
        q = sget_nextchar_fast(edt, tokens, p, end, &uu);
        if (uu != QV_HEAD_BYTE_VARIABLE || q + 5 > end)
            break;
        int id = lk_token_id(edt, tokens, q);
        p = q + 5;
        NAME_TREE *child = child_named(node, id);
        if (!child)
            child = child_through_directives(edt, id);
        if (!child) {
            if (node != &edt->treeNamePtr && node->varpos == id) {
                target = 0;
                break;
            }
            QV_compile_err(2871, edt, id, 0, 0, 0, QV_LINE_ERR);
            *pos = p;
            if (next)
                sget_nextchar_fast(edt, tokens, p, end, next);
            return;
        }
        node = child;
        if (!at_double_colon(edt, tokens, p, end, &after))
            break;
        p = after;
    }
    q = sget_nextchar_fast(edt, tokens, p, end, &uu);
    if (q < end && tokens[q] == ';') {
        if (target && node != &edt->treeNamePtr)
            *nsID = node->nsID;
        *pos = q + 1;
        if (next)
            sget_nextchar_fast(edt, tokens, *pos, end, next);
        return;
    }
    *pos = report_missing_before(edt, tokens, q, end, ';', 1293);
    if (next)
        sget_nextchar_fast(edt, tokens, *pos, end, next);
}
