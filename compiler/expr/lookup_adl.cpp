/* lookup_adl.cpp - argument-dependent lookup: a called name is also sought
 * in the namespaces of its class and enumeration arguments (and of their
 * bases), and operator functions along the current namespace path.
 *
 * Candidates are ranked by overload resolution in its silent mode; a cost
 * strictly below the best so far replaces the candidate, so that of equal
 * costs the first one found stays. While a namespace is searched the
 * current path is switched to it and put back afterwards.
 */
#include <stdlib.h>
#include "compiler/expr/lookup_util.h"
#include "compiler/front.h"

#define ADL_NO_COST 0x7FFFFFFF
#define ADL_BASE_DEPTH 32
#define LOC_OPERATOR_PATH 1558  /* an operator name under the path could not be entered */

/* The name a search is for: the name id while nothing is found, else the
 * unqualified name of the candidate. */
static int sought_name(QVPP *edt, int varpos, int nameRecord)
{
    if (varpos == QV_KEYW_hasName_noDef || !lk_record_ok(edt, nameRecord))
        return nameRecord;
    return lk_last_component(edt, lk_defining_name(edt, nameRecord));
}

static int is_function_chain(QVPP *edt, int rec)
{
    return lk_record_ok(edt, rec) &&
           (IS_PARA_STATE(edt, rec, QV_VSTATE_function) || lk_base(edt, rec) == QV_VAR_func ||
            lk_kind(edt, rec) == QV_VAR_template);
}

/* Looks the name up in namespace ns and ranks what it finds. */
static void search_namespace(QVPP *edt, int ns, int name, QV_VAR_ATTR *args, int argCount, int *varpos,
                             int *nameRecord, ARGDATA *explicitArgs, int explicitCount,
                             QV_VAR_ATTR *object, int *bestCost)
{
    if (ns == 0 || ns == edt->curNS || name <= 0)
        return;
    int savedNS = edt->curNS;
    int savedPath[32];
    memcpy(savedPath, edt->NSname, sizeof savedPath);
    edt->curNS = 0;
    if (enter_namespace(edt, ns)) {
        int vp = name;
        int chain = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
        if (vp != QV_KEYW_hasName_noDef && is_function_chain(edt, chain)) {
            int cost = ADL_NO_COST;
            int pick;
            if (explicitArgs != NULL && explicitCount > 0) {
                /* Each function template of the chain with the explicit
                 * arguments; the cheapest instance. */
                pick = 0;
                int guard = 0;
                for (int t = chain; lk_record_ok(edt, t) && guard < 4096; guard++) {
                    if (lk_kind(edt, t) == QV_VAR_template) {
                        int deferred = 0, c = 0;
                        int inst = instantiate_function_template_for_call(edt, t, 0, explicitArgs,
                                                                          explicitCount, object, args,
                                                                          argCount, &c, 0, &deferred,
                                                                          NULL);
                        if (lk_record_ok(edt, inst) && (!pick || c < cost)) {
                            pick = inst;
                            cost = c;
                        }
                    }
                    int next = QV_get_Func_Last_pos(edt, t);
                    if (next == t)
                        break;
                    t = next;
                }
            } else {
                int leftTaken = 0;
                pick = resolve_overload(edt, NULL, args, argCount, chain, 0, OVL_MODE_SILENT, &cost,
                                        object, &leftTaken, NULL, 0);
            }
            if (lk_record_ok(edt, pick) && cost < *bestCost) {
                *bestCost = cost;
                *nameRecord = pick;
                *varpos = GET_PARA_VALUE(edt, pick);
            }
        }
    }
    memcpy(edt->NSname, savedPath, sizeof savedPath);
    edt->curNS = savedNS;
}

void search_class_namespace(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos,
                            int *nameRecord, ARGDATA *explicitArgs, int explicitCount,
                            QV_VAR_ATTR *object, int *bestCost, int classRecord)
{
    if (!lk_record_ok(edt, classRecord))
        return;
    int name = sought_name(edt, *varpos, *nameRecord);
    search_namespace(edt, QV_get_nsID_pos(edt, classRecord), name, args, argCount, varpos, nameRecord,
                     explicitArgs, explicitCount, object, bestCost);
}

static void associated(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos, int *nameRecord,
                       ARGDATA *explicitArgs, int explicitCount, QV_VAR_ATTR *object, int *bestCost,
                       int cls, int depth)
{
    if (depth > ADL_BASE_DEPTH || !lk_record_ok(edt, cls))
        return;
    search_class_namespace(edt, args, argCount, varpos, nameRecord, explicitArgs, explicitCount, object,
                           bestCost, cls);
    int first, end;
    lk_member_range(edt, cls, &first, &end);
    for (int p = first; lk_is_base_entry_at(edt, p, end); p += THIS_ITEM_LEN(edt, p)) {
        associated(edt, args, argCount, varpos, nameRecord, explicitArgs, explicitCount, object, bestCost,
                   lk_base_of_entry(edt, p), depth + 1);
    }
}

void search_associated_namespaces(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos,
                                  int *nameRecord, ARGDATA *explicitArgs, int explicitCount,
                                  QV_VAR_ATTR *object, int *bestCost, int classRecord)
{
    associated(edt, args, argCount, varpos, nameRecord, explicitArgs, explicitCount, object, bestCost,
               classRecord, 0);
}

/* The class or enumeration an argument's type names, 0 for other types. */
static int argument_class(QVPP *edt, const QV_VAR_ATTR *a)
{
    int isClass = a->varBaseType >= QV_VAR_struct && a->varBaseType <= QV_VAR_class;
    int isEnum = a->varBaseType <= QV_VAR_uint64 && a->varStructpos > 0 && a->varType <= QV_VAR_typedef;
    if (!(isClass || isEnum) || !lk_record_ok(edt, a->varStructpos))
        return 0;
    return a->varStructpos;
}

int argument_dependent_lookup(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos,
                              int *nameRecord, ARGDATA *explicitArgs, int explicitCount,
                              QV_VAR_ATTR *object)
{
    if (varpos == NULL || nameRecord == NULL)
        return 0;
    int best = ADL_NO_COST;
    for (int i = 0; args != NULL && i < argCount; i++) {
        int cls = argument_class(edt, &args[i]);
        if (!cls)
            continue;
        associated(edt, args, argCount, varpos, nameRecord, explicitArgs, explicitCount, object, &best, cls, 0);
        if (*varpos != QV_KEYW_hasName_noDef || !IS_PARA_STATE(edt, cls, QV_VSTATE_class_from_temp))
            continue;
        /* A class-template instance: the classes among its arguments. */
        int id = lk_last_component(edt, lk_defining_name(edt, cls));
        if (!lk_hash_ok(edt, id))
            continue;
        int len = QV_hashGetNamelen(edt->qv_hashptr, id);
        unsigned char *text = (unsigned char *)QV_hashGetNamestrA(edt->qv_hashptr, id);
        int lt = 0;
        while (lt < len && text[lt] != '<')
            lt++;
        if (lt >= len)
            continue;
        /* The key is parsed from a copy: the parse may add names, which can
         * move the hash table's block. */
        unsigned char *copy = (unsigned char *)malloc((size_t)len + QV_PRECODE_TAIL);
        if (!copy)
            continue;
        memcpy(copy, text, (size_t)len);
        memset(copy + len, 0, QV_PRECODE_TAIL);
        ARGDATA rows[QV_TMP_PARA_NUM];
        int p = lt;
        int n = parse_template_args(edt, copy, &p, len, rows, QV_TMP_PARA_NUM, 0, 0, 0, 0, NULL);
        free(copy);
        for (int k = 0; k < n && k < QV_TMP_PARA_NUM; k++) {
            int c2 = argument_class(edt, &rows[k].atrv);
            if (c2)
                associated(edt, args, argCount, varpos, nameRecord, explicitArgs, explicitCount, object,
                           &best, c2, 0);
        }
    }
    int f = edt->compiling_funcParapos;
    if (lk_record_ok(edt, f) && QV_get_nsID_pos(edt, f) != edt->curNS)
        search_namespace(edt, QV_get_nsID_pos(edt, f), sought_name(edt, *varpos, *nameRecord), args, argCount,
                         varpos, nameRecord, explicitArgs, explicitCount, object, &best);
    return *varpos != QV_KEYW_hasName_noDef ? *nameRecord : 0;
}

/* Ranks the operator chain found under one vector name. */
static void rank_operator_chain(QVPP *edt, int chain, QV_VAR_ATTR *right, QV_VAR_ATTR *left, int *best,
                                int *bestCost, int *leftTaken)
{
    if (!is_function_chain(edt, chain))
        return;
    int cost = ADL_NO_COST, taken = 0;
    int pick = resolve_overload(edt, NULL, right, right ? 1 : 0, chain, 0, OVL_MODE_SILENT, &cost, NULL,
                                &taken, left, 0);
    if (lk_record_ok(edt, pick) && cost < *bestCost) {
        *bestCost = cost;
        *best = pick;
        if (leftTaken)
            *leftTaken = taken;
    }
}

void find_operator_candidates_in_namespaces(QVPP *edt, int nameId, QV_VAR_ATTR *right,
                                            QV_VAR_ATTR *left, int *best, int *bestCost,
                                            int *leftTaken)
{
    if (edt->curNS == 0 || nameId <= 0 || lk_is_vector(edt, nameId) || best == NULL || bestCost == NULL)
        return;
    int comps = lk_path_length(edt);
    int v[NS_VECTOR_WORDS];
    lk_path_vector(edt, comps, nameId, v);
    int id = lk_vector_id(edt, v, 1);
    if (!id && comps > 0)
        QV_compile_err(1111, edt, LOC_OPERATOR_PATH, 0, 0, 0, QV_LINE_ERR);
    if (id) {
        int vp = id;
        int chain = QV_compile_get_variablename(edt, &vp, QV_SEARCH_ALL);
        if (vp != QV_KEYW_hasName_noDef)
            rank_operator_chain(edt, chain, right, left, best, bestCost, leftTaken);
    }
    for (int k = 0; k < comps; k++) {
        lk_path_vector(edt, k, nameId, v);
        int rec = lk_binding(edt, lk_vector_id(edt, v, 0));
        if (rec)
            rank_operator_chain(edt, rec, right, left, best, bestCost, leftTaken);
    }
}
