/* overload.cpp - choosing one function of an overload chain for an
 * argument list.
 *
 * Every viable member of the chain (linked through VAR_LastPos) is scored
 * by match_argument_list; the lowest cost wins and two equal lowest costs
 * make the call ambiguous. Functions named by using-declarations are tried
 * after the chain's own and lose a tie against them. The operator
 * functions of a global chain are scored against (left, right) with the
 * left operand taken as their first argument. Costs stay in a RESOLUTION
 * record on the stack, so resolutions nest freely (a converting constructor
 * or conversion function is resolved while a candidate is priced).
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/pending.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/lookup.h"
#include "compiler/class/class.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/driver/preprocessor.h"

// Marks both "no cost yet" and "no result yet". It is compared for equality and needs a test of
// its own, because a cost of 0 is a real and perfect score.
#define OVL_NO_RESULT   QV_COST_NO_CANDIDATE
// Stored in the result field alone. bestCost keeps the shared lowest cost, so a later and cheaper
// candidate can still end the tie.
#define OVL_TIE         QV_COST_AMBIGUOUS
/* Nesting of using-declarations and of base classes that is followed. */
#define OVL_MAX_DEPTH   32
/* Members of one chain that are looked at: a guard against a broken link. */
#define OVL_MAX_CHAIN   100000

// Running state of one resolution, shared by the plain, using and template passes. It has to be
// zeroed and then have bestCost and result set to OVL_NO_RESULT, since a zeroed bestCost would
// look like an exact match already found.
typedef struct RESOLUTION {
    int best;           /* chosen function, or 0 */
    int bestCost;       /* its cost, OVL_NO_RESULT before any */
    int result;         /* OVL_TIE once the lowest cost is shared */
    int tied;           /* the function sharing the lowest cost */
    int leftTaken;      /* the chosen one takes the left operand first */
    int templates;      /* templates and using-declarations met */
    int usings;
    QV_VAR_ATTR *object;
} RESOLUTION;

// How a candidate was reached: a template instance pays 2 extra, and a function reached through a
// using-declaration cannot cause a tie.
enum { CANDIDATE_PLAIN = 0, CANDIDATE_TEMPLATE = 1, CANDIDATE_USING = 2 };

static int rec_kind(QVPP *edt, int rec) { return QV_var_head(edt, rec)->type; }

// Steps to the next member of the chain, or 0 at its end. A record linked to itself also ends the
// walk; longer loops are stopped by the guard counters of the callers.
static int next_overload(QVPP *edt, int rec)
{
    int next = QV_get_Func_Last_pos(edt, rec);
    return cv_record_ok(edt, next) && next != rec ? next : 0;
}

static int is_function(QVPP *edt, int rec)
{
    return IS_PARA_STATE(edt, rec, QV_VSTATE_function) || rec_kind(edt, rec) == QV_VAR_func;
}

// A variable whose base type is a function but which is not flagged as a function itself;
// OVL_MODE_FUNCPTR accepts these records in place of functions.
static int is_function_pointer(QVPP *edt, int rec)
{
    return !IS_PARA_STATE(edt, rec, QV_VSTATE_function) &&
           QV_var_head(edt, rec)->baseType == QV_VAR_func;
}

/* The const and volatile prices of calling candidate on the object (or on
 * the object of the function being compiled). */
static int qualifier_price(QVPP *edt, RESOLUTION *rs, int candidate)
{
    unsigned int cand = GET_PARA_STATE(edt, candidate);
    int candConst = (cand & QV_VSTATE_func_const) != 0;
    int candVolatile = (cand & QV_VSTATE_func_volatile) != 0;
    int compiling = cv_record_ok(edt, edt->compiling_funcParapos) ? edt->compiling_funcParapos : 0;
    int price = 0;
    if (rs->object) {
        int objConst = rs->object->varConst != 0;
        int objVolatile = (rs->object->varState & QV_VSTATE_volatile) != 0;
        // Inside a member function, an object of the same class or of one related through
        // has_base_path takes on the const and volatile of that function. In a const member, a
        // non-const object therefore counts as const: the const overload costs 0 and the other one
        // 2. Objects reached through a pointer keep their own qualifiers.
        if (compiling && rs->object->varStars == 0 && QV_var_head(edt, compiling)->stars == 0) {
            int own = QV_Get_STRUCT_parent(edt, compiling);
            int cls = rs->object->varParentpos;
            if (own > 0 && cls > 0 && (own == cls || has_base_path(edt, own, cls, NULL))) {
                unsigned int cs = GET_PARA_STATE(edt, compiling);
                if (!objConst && (cs & QV_VSTATE_func_const))
                    objConst = 1;
                if (!objVolatile && (cs & QV_VSTATE_func_volatile))
                    objVolatile = 1;
            }
        }
        // A mismatch costs 2 in either direction and the two qualifiers add up, so differing in
        // both const and volatile costs 4. The candidate stays in the contest; it is merely
        // dearer.
        if (objConst != candConst)
            price += 2;
        if (objVolatile != candVolatile)
            price += 2;
    } else if (compiling) {
        // With no object given, the qualifiers of the function being compiled stand in for those
        // of the object.
        unsigned int cs = GET_PARA_STATE(edt, compiling);
        if (((cs & QV_VSTATE_func_const) != 0) != candConst)
            price += 2;
        if (((cs & QV_VSTATE_func_volatile) != 0) != candVolatile)
            price += 2;
    } else if (candConst || candVolatile) {
        // With neither an object nor a compiled function, a qualified candidate pays a flat 2,
        // even when it is both const and volatile.
        price += 2;
    }
    return price;
}

/* Compares one viable candidate (cost so far in cost) with the best. */
static void record_candidate(QVPP *edt, RESOLUTION *rs, int chosen, int cost, int leftTaken,
                             int candidateKind)
{
    if (candidateKind == CANDIDATE_TEMPLATE)
        cost += 2;
    cost += qualifier_price(edt, rs, chosen);
    // The surcharge of 32 outweighs several conversions or qualifier mismatches, so a function
    // with this flag tends to win when the others do not fit or fit badly.
    if (IS_PARA_STATE(edt, chosen, QV_VSTATE_moreargs))
        cost += 32;
    // The sentinel is tested first so that the first candidate is taken whatever its cost. A
    // strictly lower cost also clears an earlier tie: with costs 4, 4 and 2 the second candidate
    // sets OVL_TIE and the third becomes the plain result.
    if (rs->bestCost == OVL_NO_RESULT || cost < rs->bestCost) {
        rs->bestCost = cost;
        rs->best = chosen;
        rs->result = chosen;
        rs->leftTaken = leftTaken;
        rs->tied = 0;
    } else if (cost == rs->bestCost && candidateKind != CANDIDATE_USING && chosen != rs->best) {
        // best and bestCost stay as they are, so the ambiguity message can name best and tied as
        // the two rivals.
        rs->result = OVL_TIE;
        rs->tied = chosen;
    }
}

static void score_chain(QVPP *edt, RESOLUTION *rs, int head, QV_VAR_ATTR *args, int count,
                        int mode, QV_VAR_ATTR *leftOperand, int candidateKind);

/* The functions a using-declaration names, nested ones followed. */
static void resolve_using_declaration(QVPP *edt, RESOLUTION *rs, int usingRecord,
                                      QV_VAR_ATTR *args, int count, int depth)
{
    if (depth > OVL_MAX_DEPTH)
        return;
    int named = QV_VAR_FIELD(edt, usingRecord, VAR_usingPos, int);
    if (!cv_record_ok(edt, named) || named == usingRecord)
        return;
    // A using-declaration may name another one; the links are followed until a record of a
    // different kind is reached, within OVL_MAX_DEPTH.
    if (rec_kind(edt, named) == QV_VAR_using) {
        resolve_using_declaration(edt, rs, named, args, count, depth + 1);
        return;
    }
    // The named chain is scored into the same record, without a left operand, and as
    // CANDIDATE_USING so that an equal cost leaves the present best untouched.
    score_chain(edt, rs, named, args, count, OVL_MODE_SILENT, NULL, CANDIDATE_USING);
}

// Prices the plain members of one chain and adds the viable ones to rs. Templates and
// using-declarations are just counted here; resolve_overload reads the counters to decide whether
// the later passes are needed.
static void score_chain(QVPP *edt, RESOLUTION *rs, int head, QV_VAR_ATTR *args, int count,
                        int mode, QV_VAR_ATTR *leftOperand, int candidateKind)
{
    int guard = 0;
    for (int rec = head; rec && guard < OVL_MAX_CHAIN; rec = next_overload(edt, rec), guard++) {
        int kind = rec_kind(edt, rec);
        if (kind == QV_VAR_template) {
            rs->templates++;
            continue;
        }
        if (kind == QV_VAR_using) {
            rs->usings++;
            continue;
        }
        if (mode == OVL_MODE_FUNCPTR ? !is_function_pointer(edt, rec) : !is_function(edt, rec))
            continue;
        /* QV_VSTATE_constructor marks classes; a constructor is known by
         * its name. */
        if (edt->explicit_flag && IS_PARA_STATE(edt, rec, QV_VSTATE_explicit) &&
            QV_PARA_NAME(edt, rec) == QV_KEYW_CONSTRUCTOR)
            continue;
        // For a function pointer the arguments are matched against the function type its structPos
        // refers to, while the pointer's own record is what gets recorded as the choice.
        int target = rec;
        if (mode == OVL_MODE_FUNCPTR) {
            target = QV_var_head(edt, rec)->structPos;
            if (!cv_record_ok(edt, target))
                continue;
        }
        int cost = 0, taken = 0;
        // A return of 0 means the arguments fit, with cost and taken filled in; any other value
        // drops the candidate.
        if (match_argument_list(edt, target, args, count, &cost, &taken, leftOperand) == 0)
            record_candidate(edt, rs, rec, cost, taken, candidateKind);
    }
}

static int is_function_template(QVPP *edt, int rec)
{
    return rec_kind(edt, rec) == QV_VAR_template &&
           QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC;
}

/* Each function template of the chain, deduced (after the explicit
 * arguments when given) and instantiated for the arguments. */
static void score_templates(QVPP *edt, RESOLUTION *rs, int head, ARGDATA *explicitArgs,
                            int explicitCount, QV_VAR_ATTR *args, int count, int report,
                            QV_VAR_ATTR *leftOperand)
{
    int guard = 0;
    for (int rec = head; rec && guard < OVL_MAX_CHAIN; rec = next_overload(edt, rec), guard++) {
        if (!is_function_template(edt, rec))
            continue;
        int cost = 0, deferred = 0;
        if (leftOperand && QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) == 0) {
            /* An operator template outside classes takes the left operand
             * first. */
            int inst = deduce_template_arguments(edt, rec, count > 0 ? args : NULL, &cost,
                                                 leftOperand, report);
            // An instance that is already the best is not entered a second time, so it cannot
            // compete with itself.
            if (cv_record_ok(edt, inst) && inst != rs->best)
                record_candidate(edt, rs, inst, cost, 1, CANDIDATE_TEMPLATE);
            continue;
        }
        // This route passes the object and any explicit arguments but no left operand, which is
        // why the instance is recorded with leftTaken 0.
        int inst = instantiate_function_template_for_call(edt, rec, 0, explicitArgs, explicitCount,
                                                          rs->object, args, count, &cost, report,
                                                          &deferred, NULL);
        if (cv_record_ok(edt, inst) && inst != rs->best)
            record_candidate(edt, rs, inst, cost, 0, CANDIDATE_TEMPLATE);
    }
}

/* The operator templates of a global chain, fewer template parameters
 * first, deduced from the two operands. */
static void score_operator_templates(QVPP *edt, RESOLUTION *rs, int globalChain,
                                     QV_VAR_ATTR *right, QV_VAR_ATTR *left, int report)
{
    // The list starts on the stack and moves to the heap when a 33rd template arrives, doubling
    // from 32 to 64 and so on. If memory runs out, the templates gathered so far are still tried.
    int fixed[32];
    int *list = fixed;
    int n = 0, capacity = 32;
    int guard = 0;
    for (int g = globalChain; g && guard < OVL_MAX_CHAIN; g = next_overload(edt, g), guard++) {
        if (!is_function_template(edt, g))
            continue;
        if (n == capacity) {
            int *grown = (int *)malloc(sizeof(int) * (size_t)capacity * 2);
            if (!grown)
                break;
            memcpy(grown, list, sizeof(int) * (size_t)n);
            // The first block is the stack array and must not be passed to free; the same test
            // guards the release at the end.
            if (list != fixed)
                free(list);
            list = grown;
            capacity *= 2;
        }
        list[n++] = g;
    }
    /* A stable exchange sort by parameter count. */
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && QV_VAR_FIELD(edt, list[j - 1], VAR_TypeNumPos, unsigned char) >
                                  QV_VAR_FIELD(edt, list[j], VAR_TypeNumPos, unsigned char); j--) {
            // Neighbours are swapped only when the left count is strictly greater, so equal counts
            // keep their chain order: counts 2, 1, 1 become 1, 1, 2 with the two ones in their old
            // order.
            int t = list[j];
            list[j] = list[j - 1];
            list[j - 1] = t;
        }
    // The order matters on equal costs, because the first instance recorded becomes best and the
    // later one merely marks the tie.
    for (int i = 0; i < n; i++) {
        int cost = 0;
        int inst = deduce_template_arguments(edt, list[i], right, &cost, left, report);
        if (cv_record_ok(edt, inst) && inst != rs->best)
            record_candidate(edt, rs, inst, cost, 1, CANDIDATE_TEMPLATE);
    }
    if (list != fixed)
        free(list);
}

/* f<args>(...): the templates of the chain with the explicit arguments. */
static int resolve_explicit(QVPP *edt, unsigned char *tokens, int at, int end, int chainHead,
                            int mode, int *bestCost, QV_VAR_ATTR *object)
{
    // The explicit arguments are read from source tokens, so a caller that has just an argument
    // array gets 0 here.
    if (!tokens || !chainHead)
        return 0;
    ARGDATA *explicitArgs = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    if (!explicitArgs)
        return 0;
    int p = at;
    // Moves p behind the template arguments. A negative count means they could not be parsed and
    // ends the attempt with 0.
    int explicitCount = parse_template_args(edt, tokens, &p, end, explicitArgs, QV_TMP_PARA_NUM,
                                            0, 0, 0, 0, NULL);
    int chosen = 0;
    QV_VAR_ATTR *args = NULL;
    int count = 0;
    unsigned char c = 0;
    // Peeking at the next token may advance the line number, so it is saved and put back.
    int line = edt->lineNo;
    int q = sget_nextchar_fast(edt, tokens, p, end, &c);
    edt->lineNo = line;
    if (explicitCount >= 0 && c == '(') {
        // Taken before the arguments are read, so an error inside them also suppresses the general
        // message further down.
        int errors = edt->lineErr;
        collect_arg_types(edt, tokens, q, end, &args, &count, QV_ARGTYPES_PLAIN, ')');
        if (count >= 0) {
            RESOLUTION rs;
            memset(&rs, 0, sizeof rs);
            rs.bestCost = OVL_NO_RESULT;
            rs.result = OVL_NO_RESULT;
            rs.object = object;
            score_templates(edt, &rs, chainHead, explicitArgs, explicitCount, args, count, 0, NULL);
            if (rs.result != OVL_NO_RESULT && rs.result != OVL_TIE) {
                chosen = rs.result;
                if (bestCost)
                    *bestCost = rs.bestCost;
                SET_PARA_STATE(edt, chosen, QV_VSTATE_referenced);
            } else if (mode <= OVL_MODE_MATCH) {
                int tie = rs.result == OVL_TIE;
                if (!tie) {
                    /* Once more, reporting why the templates do not fit. */
                    RESOLUTION again = rs;
                    // Runs on a copy of the record, so the reporting pass cannot change the
                    // outcome. Its purpose is the messages produced by report = 1.
                    score_templates(edt, &again, chainHead, explicitArgs, explicitCount, args,
                                    count, 1, NULL);
                }
                if (edt->lineErr == errors) {
                    QV_VAR_ATTR none;
                    // Error 2668 names the two rivals of a tie; 2665 names the head of the chain
                    // when nothing fits.
                    QV_compile_err(tie ? 2668 : 2665, edt, tie ? rs.best : chainHead, count,
                                   (intptr_t)(args ? args : &none), tie ? rs.tied : chainHead,
                                   QV_LINE_ERR);
                }
            }
        }
    }
    free(args);
    free(explicitArgs);
    return chosen;
}

/* Argument-dependent lookup: the call's name in the namespaces of the
 * arguments' classes. */
static int lookup_by_arguments(QVPP *edt, int nameId, QV_VAR_ATTR *args, int count, int mode,
                               int *bestCost, QV_VAR_ATTR *object)
{
    // Remembers up to 16 namespaces already tried. Beyond that a namespace may be searched again,
    // which costs time but loses no candidate.
    int searched[16];
    int nSearched = 0;
    for (int i = 0; i < count; i++) {
        // Tests a range, so it relies on the class-like type codes lying together between
        // QV_VAR_struct and QV_VAR_class.
        if (!(args[i].varBaseType >= QV_VAR_struct && args[i].varBaseType <= QV_VAR_class))
            continue;
        int cls = args[i].varStructpos;
        if (!cv_record_ok(edt, cls))
            continue;
        int ns = QV_get_nsID_pos(edt, cls);
        if (ns == 0 || ns == edt->curNS)
            continue;
        int seen = 0;
        for (int j = 0; j < nSearched; j++)
            seen |= searched[j] == ns;
        if (seen)
            continue;
        if (nSearched < 16)
            searched[nSearched++] = ns;
        // The first argument whose class leads to a match decides; results found through different
        // arguments are not compared by cost.
        int found = find_function_in_class_and_bases(edt, cls, args, count, nameId, mode,
                                                     bestCost, object);
        if (found)
            return found;
    }
    return 0;
}

// Chooses a function and returns its record, or 0. With tokens, argsOrPos is a source position and
// endOrCount the end of the source; without them they are an argument array and its length. Plain
// members are scored first, then the global operators, the using-declarations and finally the
// templates, all into one RESOLUTION. On failure *bestCost is 0, the same as for an exact match,
// so callers must test the returned record and not the cost.
int resolve_overload(QVPP *edt, unsigned char *tokens, void *argsOrPos, int endOrCount,
                     int chainHead, int current, int mode, int *bestCost, QV_VAR_ATTR *object,
                     int *leftTaken, QV_VAR_ATTR *leftOperand, int globalChain)
{
    if (bestCost)
        *bestCost = 0;
    if (leftTaken)
        *leftTaken = 0;
    // An operator may have no member chain at all; the work then continues with the global chain
    // alone, provided a left operand is given.
    if (!cv_record_ok(edt, chainHead)) {
        chainHead = 0;
        if (!(leftOperand && cv_record_ok(edt, globalChain)))
            return 0;
    }
    if (chainHead && rec_kind(edt, chainHead) == QV_VAR_template &&
        QV_VAR_FIELD(edt, chainHead, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_CLASS)
        return 0;
    if (current == '<')
        return resolve_explicit(edt, tokens, (int)(intptr_t)argsOrPos, endOrCount, chainHead, mode,
                                bestCost, object);
    // A lone plain record needs no choice in these modes. It is returned without looking at the
    // arguments, so *bestCost stays 0 and says nothing about how well they fit.
    if (chainHead && mode <= OVL_MODE_ADDRESS && next_overload(edt, chainHead) == 0 &&
        rec_kind(edt, chainHead) != QV_VAR_template && rec_kind(edt, chainHead) != QV_VAR_using)
        return chainHead;

    int errors = edt->lineErr;
    QV_VAR_ATTR *args = NULL;
    int count = 0;
    int fromSource = tokens != NULL;
    if (fromSource && mode == OVL_MODE_ADDRESS) {
        /* A name without a call: the overload of the wanted function type. */
        int rec = chainHead;
        // When a wanted function type is set, the overload must match it exactly and costs play no
        // part.
        if (chainHead && cv_record_ok(edt, edt->reload_func_pos))
            return select_overload_for_function_type(edt, &rec, tokens, NULL, endOrCount) ? rec : 0;
        // No argument list is read in this case. Clearing the flag also keeps the exit code from
        // freeing a list or starting an argument-dependent lookup.
        fromSource = 0;
    } else if (fromSource) {
        collect_arg_types(edt, tokens, (int)(intptr_t)argsOrPos, endOrCount, &args, &count,
                          QV_ARGTYPES_PLAIN, ')');
        // A failed read, or a lone entry of kind QV_VAR_typedef, leaves no call to resolve. The
        // list is freed here because this return bypasses the common exit.
        if (count < 0 || (count == 1 && args && args[0].varType == QV_VAR_typedef)) {
            free(args);
            return 0;
        }
    } else {
        // This array belongs to the caller and is not freed here. A null array or a negative
        // length counts as an empty list.
        args = (QV_VAR_ATTR *)argsOrPos;
        count = endOrCount > 0 && args ? endOrCount : 0;
    }

    RESOLUTION rs;
    memset(&rs, 0, sizeof rs);
    rs.bestCost = OVL_NO_RESULT;
    rs.result = OVL_NO_RESULT;
    rs.object = object;
    if (chainHead)
        score_chain(edt, &rs, chainHead, args, count, mode, leftOperand, CANDIDATE_PLAIN);
    // Global operators compete in the same record as the members, so a member and a global
    // function of equal lowest cost make the call ambiguous.
    if (leftOperand && cv_record_ok(edt, globalChain)) {
        // A null right operand tells the matcher that the operator has just its left operand.
        QV_VAR_ATTR *right = count > 0 ? args : NULL;
        int guard = 0;
        for (int g = globalChain; g && guard < OVL_MAX_CHAIN; g = next_overload(edt, g), guard++) {
            if (rec_kind(edt, g) == QV_VAR_template) {
                rs.templates++;
                continue;
            }
            if (!is_function(edt, g))
                continue;
            int cost = 0;
            // Recorded with leftTaken 1, so the caller learns that the left operand is the first
            // argument and not the object.
            if (match_operator_pair(edt, g, right, &cost, leftOperand) == 0)
                record_candidate(edt, &rs, g, cost, 1, CANDIDATE_PLAIN);
        }
    }
    // An untied cost of 0 cannot be beaten, and functions from using-declarations lose ties, so
    // the pass is skipped in that case.
    if (!(rs.bestCost == 0 && rs.result != OVL_TIE) && rs.usings && chainHead) {
        int guard = 0;
        for (int u = chainHead; u && guard < OVL_MAX_CHAIN; u = next_overload(edt, u), guard++)
            if (rec_kind(edt, u) == QV_VAR_using)
                resolve_using_declaration(edt, &rs, u, args, count, 0);
    }

    /* Templates only when no plain candidate fits exactly. */
    if (!(rs.bestCost == 0 && rs.result != OVL_TIE) && rs.templates) {
        // Kept so that a tie caused by templates can be undone. If a plain function costs 2 and an
        // instance matches at 0, its surcharge makes it 2 as well; the tie is dropped and the
        // plain function stays. Two instances that tie with no earlier result remain ambiguous.
        RESOLUTION before = rs;
        if (chainHead)
            score_templates(edt, &rs, chainHead, NULL, 0, args, count, 0, leftOperand);
        if (leftOperand && cv_record_ok(edt, globalChain))
            score_operator_templates(edt, &rs, globalChain, count > 0 ? args : NULL, leftOperand, 0);
        /* An instance that only ties with the earlier result leaves it. */
        if (rs.result == OVL_TIE && before.result != OVL_NO_RESULT)
            rs = before;
        // A changed result means that a template instance has won, and that instance is marked as
        // referenced.
        if (rs.result != before.result && cv_record_ok(edt, rs.result))
            SET_PARA_STATE(edt, rs.result, QV_VSTATE_referenced);
    }

    int chosen = 0;
    if (rs.result != OVL_NO_RESULT && rs.result != OVL_TIE) {
        chosen = rs.result;
        if (bestCost)
            *bestCost = rs.bestCost;
        if (leftTaken)
            *leftTaken = rs.leftTaken;
    } else {
        int tie = rs.result == OVL_TIE;
        // Call, explicit and match modes report every failure, address mode just a tie. The silent
        // and pointer modes stay quiet except for a tie between operators when no global chain was
        // passed.
        int reports = mode == OVL_MODE_CALL || mode == OVL_MODE_EXPLICIT || mode == OVL_MODE_MATCH ||
                      (mode == OVL_MODE_ADDRESS && tie) ||
                      ((mode == OVL_MODE_SILENT || mode == OVL_MODE_FUNCPTR) && tie && leftOperand &&
                       !globalChain);
        if (reports && !tie && rs.templates && edt->lineErr == errors) {
            /* Deduced once more, reporting why the templates do not fit. */
            RESOLUTION again = rs;
            if (chainHead)
                score_templates(edt, &again, chainHead, NULL, 0, args, count, 1, leftOperand);
            if (leftOperand && cv_record_ok(edt, globalChain))
                score_operator_templates(edt, &again, globalChain, count > 0 ? args : NULL,
                                         leftOperand, 1);
        }
        // The general message is left out when something was already reported since entry, or when
        // a global chain was given; in the latter case the caller just receives 0.
        if (reports && edt->lineErr == errors && !globalChain) {
            int named = tie ? rs.best : (chainHead ? chainHead : globalChain);
            /* An empty list is still shown as "()"; an operator shows both
             * of its operands. */
            QV_VAR_ATTR none, operands[2];
            QV_VAR_ATTR *shown = args ? args : &none;
            int shownCount = count;
            // The left operand is put in front for display: one argument shows two operands, and
            // an empty list shows the left one alone.
            if (leftOperand && count <= 1) {
                operands[0] = *leftOperand;
                if (count == 1)
                    operands[1] = args[0];
                shown = operands;
                shownCount = count + 1;
            }
            QV_compile_err(tie ? 2668 : 2665, edt, named, shownCount, (intptr_t)shown,
                           tie ? rs.tied : named, QV_LINE_ERR);
        } else if (!reports && fromSource && chainHead) {
            // The last resort of the quiet modes, tried for arguments read from source. The name
            // is taken from the head of the chain that failed.
            chosen = lookup_by_arguments(edt, QV_PARA_NAME(edt, chainHead), args, count, mode,
                                         bestCost, object);
        }
        if (!chosen && bestCost)
            *bestCost = 0;
    }
    // The flag is still set just when the list was collected here, so an array passed in by the
    // caller is left alone.
    if (fromSource)
        free(args);
    return chosen;
}

// Looks the name up from within the namespace of the class and resolves what it finds; failing
// that, it descends into the bases depth first. The first match ends the search, so an earlier
// base wins over a later one whatever their costs.
int find_function_in_class_and_bases(QVPP *edt, int classRecord, QV_VAR_ATTR *args, int count,
                                     int nameId, int mode, int *bestCost, QV_VAR_ATTR *object)
{
    // Static, so it counts the nesting over all active calls; together with OVL_MAX_DEPTH it stops
    // inheritance links that run in a circle.
    static int depth;
    if (bestCost)
        *bestCost = QV_COST_NO_CANDIDATE;
    if (!cv_record_ok(edt, classRecord) || depth > OVL_MAX_DEPTH)
        return 0;
    int savedId = -1;
    int saveArea[NS_VECTOR_WORDS];
    enter_declaring_namespace(edt, classRecord, &savedId, saveArea);
    // The lookup writes to its argument, so a copy is passed and nameId stays intact for the
    // search of the bases.
    int varpos = nameId;
    int rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
    int found = 0;
    // Passing no tokens makes resolve_overload use the array as it is. It also keeps it from
    // starting another argument-dependent lookup, which would lead back here.
    if (varpos < QV_KEYW_hasName_noDef && cv_record_ok(edt, rec) &&
        (is_function(edt, rec) || rec_kind(edt, rec) == QV_VAR_using))
        found = resolve_overload(edt, NULL, args, count, rec, 0, mode, bestCost, object, NULL,
                                 NULL, 0);
    // Undone before the result is tested, so the success return and the descent into the bases
    // both run in the original namespace.
    leave_declaring_namespace(edt, savedId, saveArea);
    if (found)
        return found;
    /* The bases, in their order, each with its own bases. */
    int first = classRecord + VAR_HEAD_SIZE;
    // The base entries lie directly behind the head of the class record, and EXDATlen gives the
    // length of that area. An empty area, or one reaching past the end of the table, has no bases
    // to offer.
    int end = first + EXDATlen(edt, classRecord);
    if (EXDATlen(edt, classRecord) <= 0 || end > edt->qv_stable_cnt)
        return 0;
    depth++;
    for (int p = first; p + VAR_BLANK_HEAD <= end && !found; p += THIS_ITEM_LEN(edt, p)) {
        // The walk ends at the first entry that is not a base, so it depends on the bases being
        // stored first. A length that is negative or leaves the area ends it too.
        if (EXDATlen(edt, p) < 0 || p + THIS_ITEM_LEN(edt, p) > end ||
            rec_kind(edt, p) != QV_VAR_classbase)
            break;
        int base = QV_var_head(edt, p)->structPos;
        if (base != classRecord)
            found = find_function_in_class_and_bases(edt, base, args, count, nameId, mode,
                                                     bestCost, object);
    }
    // Reached from every exit of the loop, break included, which keeps the static counter
    // balanced.
    depth--;
    return found;
}

/* The instance of a function template of the chain, deduced from the
 * parameters of function type `type`, that has exactly that type; 0 when
 * none has. */
static int template_of_function_type(QVPP *edt, int head, int type)
{
    // The parameters of the wanted type are turned into make-believe call arguments, at most
    // QV_TMP_PARA_NUM of them, so that ordinary deduction can be used without a call.
    QV_VAR_ATTR params[QV_TMP_PARA_NUM];
    int n = 0;
    int first = type + VAR_HEAD_SIZE, end = first + EXDATlen(edt, type);
    for (int p = first; p + VAR_BLANK_HEAD <= end && n < QV_TMP_PARA_NUM && EXDATlen(edt, p) >= 0;
         p += THIS_ITEM_LEN(edt, p)) {
        memset(&params[n], 0, sizeof params[n]);
        QV_compile_parapos_to_pattr(edt, p, &params[n]);
        params[n].exp_type = QV_EXPIS_val;
        n++;
    }
    int guard = 0;
    for (int rec = head; rec && guard < OVL_MAX_CHAIN; rec = next_overload(edt, rec), guard++) {
        if (!is_function_template(edt, rec))
            continue;
        int cost = 0, deferred = 0;
        int inst = instantiate_function_template_for_call(edt, rec, 0, NULL, 0, NULL, params, n,
                                                          &cost, 0, &deferred, NULL);
        // Being deducible is not enough: the instance must also have exactly the wanted signature,
        // for which the comparison returns 0.
        if (cv_record_ok(edt, inst) && match_function_signature(edt, inst, type) == 0) {
            SET_PARA_STATE(edt, inst, QV_VSTATE_referenced);
            return inst;
        }
    }
    return 0;
}

// Expects the wanted function type in edt->reload_func_pos and the head of the chain in *chain. On
// success it returns 1 and replaces *chain with the chosen record; on failure it returns 0 and
// leaves *chain unchanged.
int select_overload_for_function_type(QVPP *edt, int *chain, unsigned char *tokens, int *pos,
                                      int end)
{
    (void)tokens; (void)pos; (void)end;
    int type = edt->reload_func_pos;
    if (!chain || !cv_record_ok(edt, *chain) || !cv_record_ok(edt, type))
        return 0;
    // The setting is raised to 2 while candidates are compared and instantiated. No return lies
    // between here and the line that restores it; an early exit added later must restore it too.
    int nowr = edt->nowr_warn;
    edt->nowr_warn = 2;
    int chosen = 0;
    /* Each overload is asked on its own: the one whose type is exactly the
     * wanted one, not merely the cheapest to call. */
    int guard = 0;
    for (int rec = *chain; rec && !chosen && guard < OVL_MAX_CHAIN;
         rec = next_overload(edt, rec), guard++) {
        if (!is_function(edt, rec))
            continue;
        if (match_function_signature(edt, rec, type) == 0)
            chosen = rec;
    }
    // Templates are asked after every ordinary function has failed, so a plain function of the
    // right type is preferred to an instance.
    if (!chosen)
        chosen = template_of_function_type(edt, *chain, type);
    edt->nowr_warn = nowr;
    if (chosen)
        *chain = chosen;
    return chosen != 0;
}
