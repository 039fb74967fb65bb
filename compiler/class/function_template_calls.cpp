/* function_template_calls.cpp - function template calls and addresses: the
 * instance a call, an operator or an address asks for.
 *
 * A function template record holds its template parameter records
 * (VAR_TypeNumPos of them) and then its function parameter records. The
 * arguments of an instance are built in template-parameter order in one
 * array of QV_TMP_PARA_NUM ARGDATA: explicit arguments first, then each
 * remaining parameter deduced from the first function parameter that
 * mentions it (a kind-23 record names it by index, a kind-24 record is a
 * declaration text walked by deduce_from_pair), else its default. A pack
 * contributes consecutive arguments named after it; the array never takes
 * more than QV_TMP_PARA_NUM records, a longer list is a deduction failure.
 *
 * A trial that does not report runs with nowr_warn 1 and puts the error
 * count back, so an overload candidate that fails leaves no trace; the
 * instance it compiled is marked invalid and never chosen again.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/expr/pending.h"
#include "compiler/expr/lookup.h"
#include "compiler/decl/declarator.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

// The LOC numbers are passed along with an error and play no part in deduction. Error 2783 carries
// 11 when it comes from a call and 22 when it comes from an operator; 555 goes with error 2977.
#define LOC_NOT_DEDUCED_CALL    11
#define LOC_NOT_DEDUCED_OPER    22
#define LOC_TOO_MANY_EXPLICIT   555
// Size of the stack buffer offered to fetch_stored_text. The text may come back in another block,
// so default_template_argument compares it with the buffer before freeing.
#define FT_DEFAULT_TEXT_BUFFER  128

/* The template's parameter records and its function parameter records. */
typedef struct FT_SHAPE {
    int templ;
    int count;                      /* template parameters */
    int params[QV_TMP_PARA_NUM];    /* their records (at most QV_TMP_PARA_NUM are used) */
    int fcount;                     /* function parameters */
    // In call order: fparams[m] is paired with call argument m, so an index into this array is
    // also an index into the call's arguments.
    int fparams[QV_TMP_PARA_NUM];
} FT_SHAPE;

static int is_function_template(QVPP *edt, int rec)
{
    // The record check has to come first, because the other two tests read fields out of the
    // record.
    return cls_record_ok(edt, rec) && cls_kind(edt, rec) == QV_VAR_template &&
           QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC;
}

/* 0 when the template's records are broken or more than the array holds. */
static int read_shape(QVPP *edt, int templ, FT_SHAPE *s)
{
    s->templ = templ;
    s->count = QV_VAR_FIELD(edt, templ, VAR_TypeNumPos, unsigned char);
    s->fcount = 0;
    // The walk pointer is shared by both loops below: it starts right after the template's head,
    // passes the template parameters, and is then already at the first function parameter.
    int p = templ + VAR_HEAD_SIZE;
    int end = p + EXDATlen(edt, templ);
    // Checked before any member is read: a negative length, an end beyond the used part of the
    // table, or a parameter count larger than params would make the loops below run outside their
    // arrays.
    if (EXDATlen(edt, templ) < 0 || end > edt->qv_stable_cnt || s->count > QV_TMP_PARA_NUM)
        return 0;
    for (int i = 0; i < s->count; i++) {
        // The head promises a number of template parameters; running out of members before
        // reaching it means the record is broken.
        if (!cls_member_next(edt, p, end))
            return 0;
        s->params[i] = p;
        p += THIS_ITEM_LEN(edt, p);
    }
    while (cls_member_next(edt, p, end)) {
        // Too many function parameters is a failure rather than a cut-off list, since a shortened
        // list would pair the call arguments with an incomplete signature.
        if (s->fcount >= QV_TMP_PARA_NUM)
            return 0;
        s->fparams[s->fcount++] = p;
        p += THIS_ITEM_LEN(edt, p);
    }
    return 1;
}

static int is_pack(QVPP *edt, int rec) { return IS_PARA_STATE(edt, rec, QV_VSTATE_moreargs); }

/* The kind-23 function parameter that names template parameter i. */
static int names_parameter(QVPP *edt, int fparam, int i)
{
    // The index is zero-based and counts in the order of FT_SHAPE.params, so for template<class T,
    // class U> a function parameter of type U holds 1.
    return cls_kind(edt, fparam) == QV_VAR_mac &&
           QV_VAR_FIELD(edt, fparam, VAR_LastPos, unsigned char) == i;
}

// Ties an argument record to its template parameter by name. Call it after the record has been
// filled: copying an explicit argument over the slot would replace the name again.
static void name_argument(ARGDATA *a, int name)
{
    a->initpos = 0;
    a->atrv.varpos = name;
}

/* An argument array with room for one more record. */
static int room(int count) { return count < QV_TMP_PARA_NUM; }

// A pack without elements still occupies one record, of type none, so the parameter keeps its
// place in the list. Code that counts elements must treat this placeholder as zero, as
// deduce_parameter does.
static void empty_pack(ARGDATA *a, int name)
{
    memset(a, 0, sizeof *a);
    a->atrv.varType = a->atrv.varBaseType = QV_VAR_none;
    a->atrv.varpos = name;
    a->has_more = 1;
}

/* Marks the pack elements args[first .. count-1]. */
static void mark_pack(ARGDATA *args, int first, int count)
{
    // has_more marks the first element and tail_flag says that another follows. For first 2 and
    // count 5 the elements 2, 3, 4 get has_more 1, 0, 0 and tail_flag 1, 1, 0. An empty range
    // changes nothing.
    for (int k = first; k < count; k++) {
        args[k].has_more = k == first;
        args[k].tail_flag = k + 1 < count;
    }
}

static int is_string_literal(const QV_VAR_ATTR *a)
{
    return a->constStr && !(a->exState & QV_exSTA_has_force);
}

/* Deduces a plain (kind 23) function parameter from one call argument. */
static int deduce_plain(QVPP *edt, int fparam, int tparam, ARGDATA *out, QV_VAR_ATTR *given,
                        int *cost)
{
    if (!deduce_plain_type_parameter(edt, fparam, tparam, out, given, cost))
        return 0;
    // A string literal deduced as a pointer must point to const, so the const is added when
    // deduction left it out. The literal mark is then cleared on the result, because the argument
    // stands for a type and not for that particular string.
    if (is_string_literal(given) && out->atrv.varStars > 0 && !out->atrv.varConst)
        out->atrv.varConst = 1;
    out->atrv.constStr = 0;
    return 1;
}

/* ------------------------------------------------------------------------
 * Defaults
 */
int default_template_argument(QVPP *edt, ARGDATA *out, int paramRecord, ARGDATA *args, int count)
{
    // Returns 1 with out filled, or 0 with out untouched. Callers may therefore pass the next free
    // slot of the same array they hand in as args, and advance their count only on success.
    if (!out || !cls_record_ok(edt, paramRecord))
        return 0;
    // The position points at the text itself, with its length word in the four bytes before it.
    // Anything below 4 leaves no space for that word, which also covers 0, the value try_address
    // takes as no default.
    int offset = QV_get_default_pos(edt, paramRecord);
    /* The entry: a length word, then the text ending with ';'. */
    if (!edt->arg_defPtr || offset < 4 || offset > edt->arg_defCnt)
        return 0;
    int length = precode_i32(edt->arg_defPtr + offset - 4);
    // The sum is made in long long so that a damaged length cannot overflow int and slip past the
    // bound.
    if (length <= 0 || (long long)offset + length > edt->arg_defCnt)
        return 0;
    // The default is compiled as if at the place where the parameter was declared, so line and
    // file are switched to the position stored in its record. All three saved values must be put
    // back on the way out, whether or not the compile succeeds.
    int savedLine = edt->lineNo, savedFile = edt->qv_headCurrentNo;
    unsigned char savedFlag = edt->default_flag;
    unsigned int where = QV_VAR_FIELD(edt, paramRecord, VAR_FILEpos, unsigned int);
    edt->qv_headCurrentNo = QV_get_posFILE(where);
    edt->lineNo = QV_get_posLINE(where);
    edt->default_flag = 1;

    unsigned char local[FT_DEFAULT_TEXT_BUFFER];
    unsigned char *text = NULL;
    int textLen = 0;
    TEMPLATE_TEXT rewritten = { NULL, 0, 0 };
    // For template<class T, class U = T> with T already int, the stored text T has to be replaced
    // by int before it can be compiled. With no earlier arguments there is nothing to replace, and
    // the stored text is fetched as it is.
    if (args && count > 0) {
        /* The default may name earlier parameters: rewrite it first. */
        rewrite_template_text(edt, edt->arg_defPtr + offset, length, &rewritten, 0, 0, 0, 0,
                              NULL, args, count, 0);
        text = rewritten.bytes;
        textLen = rewritten.length;
    } else {
        // A copy of the offset, because fetch_stored_text receives its address.
        int off = offset;
        unsigned char *fetched = NULL;
        textLen = fetch_stored_text(edt, &off, &fetched, local, sizeof local);
        text = fetched;
    }
    int ok = 0;
    if (text && textLen > 0) {
        QV_VAR_ATTR a;
        memset(&a, 0, sizeof a);
        int pos = 0;
        int errors = edt->lineErr;
        QV_compile_get_const_var(edt, text, &pos, textLen, &a);
        unsigned char next = 0;
        // The first compile step yields the base type; for a type default such as T * the
        // operators behind it are still unread and are applied here.
        if (a.varType == QV_VAR_typedef)
            parse_ptr_operators(edt, text, pos, textLen, &a, &next, PTROPS_NO_LIST, 0);
        // An unchanged error count is the sign of success here, since the compile call's result is
        // not looked at. A type of none is refused as well, because empty_pack uses it for its
        // placeholder.
        if (edt->lineErr == errors && a.varType != QV_VAR_none) {
            memset(out, 0, sizeof *out);
            out->atrv = a;
            name_argument(out, QV_PARA_NAME(edt, paramRecord));
            ok = 1;
        }
    }
    // Ownership depends on the path taken: rewritten bytes are freed through their own structure,
    // fetched text only when it did not land in the stack buffer.
    if (rewritten.bytes)
        free(rewritten.bytes);
    else if (text && text != local)
        free(text);
    edt->default_flag = savedFlag;
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
    return ok;
}

/* ------------------------------------------------------------------------
 * Deduction of one template parameter from the call arguments
 */
typedef struct FT_BUILD {
    // Borrowed from the caller, who allocates and frees it.
    ARGDATA *args;
    // Records in use, which is also the index of the next one to write.
    int count;
    int cost;           /* deduction costs */
    int packCost;       /* 1 per pack parameter */
    // This and the next two fields are filled when a pack is expanded through a kind-23 parameter,
    // and are read later by mark_instance_parameters to find the matching parameters of the
    // instance.
    int packParam;      /* function parameter index of the pack expanded, -1 none */
    int packFirst;      /* first argument of its elements */
    int packElements;   /* elements that came from call arguments or explicit ones */
    int deducedAny;
} FT_BUILD;

/* Elements of pack parameter i from call arguments first .. argCount-1
 * (fparam the kind-23 record that names it); 0 when they do not fit. */
static int deduce_pack_elements(QVPP *edt, FT_SHAPE *s, int i, int fparam, QV_VAR_ATTR *callArgs,
                                int first, int argCount, FT_BUILD *b, int start)
{
    int name = QV_PARA_NAME(edt, s->params[i]);
    // Each remaining call argument gives one element, deduced against the same function parameter,
    // and their costs add up in b->cost.
    for (int m = first; m < argCount; m++) {
        if (!room(b->count))
            return 0;
        ARGDATA *a = &b->args[b->count];
        if (!deduce_plain(edt, fparam, s->params[i], a, &callArgs[m], &b->cost))
            return 0;
        name_argument(a, name);
        b->count++;
    }
    // No element was added, so the pack is empty: for f(T a, Ts... r) called with one argument,
    // first and argCount are both 1 and the loop did not run.
    if (b->count == start) {
        if (!room(b->count))
            return 0;
        empty_pack(&b->args[b->count++], name);
    } else {
        mark_pack(b->args, start, b->count);
    }
    return 1;
}

/* 1 deduced, 0 not mentioned or not deducible, -1 a contradiction or the
 * array full. */
static int deduce_parameter(QVPP *edt, FT_SHAPE *s, int i, QV_VAR_ATTR *callArgs, int argCount,
                            FT_BUILD *b)
{
    int tparam = s->params[i];
    int name = QV_PARA_NAME(edt, tparam);
    // Function parameters are tried in order and the first one that yields an argument decides.
    // Later mentions of the same template parameter are not compared here; a conflict shows up
    // when the finished instance is matched against the call.
    for (int m = 0; m < s->fcount; m++) {
        int fp = s->fparams[m];
        int kind = cls_kind(edt, fp);
        if (kind == QV_VAR_mac && names_parameter(edt, fp, i)) {
            if (is_pack(edt, tparam)) {
                b->packCost++;
                int start = b->count;
                // A pack takes all call arguments from its own position on: at position 1 of a
                // call with four arguments it gets arguments 1, 2 and 3.
                if (!deduce_pack_elements(edt, s, i, fp, callArgs, m, argCount, b, start))
                    return -1;
                b->packParam = m;
                b->packFirst = start;
                // The placeholder of an empty pack takes a record but corresponds to no parameter
                // of the instance, so it counts as 0 elements.
                b->packElements = b->args[start].atrv.varType == QV_VAR_none ? 0 : b->count - start;
                return 1;
            }
            // The call gave no argument for this function parameter, so nothing can be learned
            // from it. If no other one helps, the result is 0 and the caller turns to the template
            // parameter's default.
            if (m >= argCount)
                continue;
            if (!room(b->count))
                return -1;
            ARGDATA *a = &b->args[b->count];
            if (!deduce_plain(edt, fp, tparam, a, &callArgs[m], &b->cost))
                return -1;
            name_argument(a, name);
            b->count++;
            return 1;
        }
        if (kind == QV_VAR_pos && m < argCount) {
            int deduced = 0;
            int before = b->count;
            // The pair walker appends to the array itself and moves b->count. A return of 0 is a
            // contradiction and ends the attempt; success without a deduction means this parameter
            // was not mentioned, and the count is put back below before the next one is tried.
            if (!deduce_from_pair(edt, NULL, i, s->templ, fp, -1, &callArgs[m], b->args, &b->count,
                                  &deduced, &b->cost))
                return -1;
            if (deduced && b->count > before) {
                if (is_pack(edt, tparam))
                    b->packCost++;
                return 1;
            }
            b->count = before;
        }
    }
    return 0;
}

/* ------------------------------------------------------------------------
 * The instance's overloads against the call
 */
static int param_records(QVPP *edt, int func, int *list, int max)
{
    // Collects up to max records and silently stops there, which lets is_copy_shaped_constructor
    // ask for just the first parameter. An unreadable member range counts as no parameters.
    int n = 0;
    int first, end;
    if (!cls_member_range(edt, func, &first, &end))
        return 0;
    for (int p = first; cls_member_next(edt, p, end) && n < max; p += THIS_ITEM_LEN(edt, p))
        list[n++] = p;
    return n;
}

static int is_valid_function(QVPP *edt, int rec)
{
    // The invalid mark tested here is the one that instantiate_function_template_for_call writes
    // on an instance whose attempt reported an error.
    return cls_record_ok(edt, rec) && cls_is_function(edt, rec) &&
           QV_VAR_FIELD(edt, rec, VAR_STRUCTpos, int) != QV_VTYPE_invalid;
}

/* The cost of calling func with the arguments, -1 when it cannot take
 * them: the prices the call itself will pay (packs stepped over, defaults
 * taken, references and arrays bound as the call binds them). */
static int probe_candidate(QVPP *edt, int func, QV_VAR_ATTR *callArgs, int argCount)
{
    /* On a copy: matching may rename a function argument to the overload
     * it takes. */
    QV_VAR_ATTR fixed[8];
    // Up to eight arguments are copied to the stack, more go to the heap. A failed allocation
    // gives -1, the same answer as a candidate that does not fit.
    QV_VAR_ATTR *copy = argCount <= 8 ? fixed : (QV_VAR_ATTR *)malloc(sizeof(QV_VAR_ATTR) * (size_t)argCount);
    if (!copy)
        return -1;
    if (argCount > 0)
        memcpy(copy, callArgs, sizeof(QV_VAR_ATTR) * (size_t)argCount);
    int c = 0;
    int r = match_argument_list(edt, func, copy, argCount, &c, NULL, NULL) == 0 ? c : -1;
    if (copy != fixed)
        free(copy);
    return r;
}

static int rank_chain(QVPP *edt, int first, QV_VAR_ATTR *callArgs, int argCount)
{
    int best = 0, bestCost = 0;
    int guard = 0;
    for (int rec = first; cls_record_ok(edt, rec) && guard < 4096; guard++) {
        if (is_valid_function(edt, rec)) {
            int c = probe_candidate(edt, rec, callArgs, argCount);
            // The strict comparison keeps the earlier function on a tie: with costs 3, 1, 1 along
            // the chain the second one wins. Testing best first lets the first usable candidate in
            // whatever its cost.
            if (c >= 0 && (!best || c < bestCost)) {
                best = rec;
                bestCost = c;
            }
        }
        // A record that links to itself ends the chain; the guard of 4096 steps stops longer loops
        // in the links.
        int next = QV_get_Func_Last_pos(edt, rec);
        if (next == rec)
            break;
        rec = next;
    }
    return best;
}

/* The function of the chain from rec made from templ, or 0. */
static int generated_from(QVPP *edt, int rec, int templ)
{
    int guard = 0;
    for (; cls_record_ok(edt, rec) && guard < 4096; guard++) {
        // All three conditions are needed, since a chain can mix ordinary functions, instances of
        // other templates and instances marked invalid under one name.
        if (is_valid_function(edt, rec) && IS_PARA_STATE(edt, rec, QV_VSTATE_func_from_temp) &&
            QV_VAR_FIELD(edt, rec, VAR_tempFuncpos, int) == templ)
            return rec;
        int next = QV_get_Func_Last_pos(edt, rec);
        if (next == rec)
            break;
        rec = next;
    }
    return 0;
}

/* An existing instance of templ for the arguments: the record of the name
 * made from them, in the class when one is given. */
static int existing_instance(QVPP *edt, int templ, ARGDATA *args, int count, int classRecord,
                             int nameFlag)
{
    /* The key is made as instantiate_template makes it: qualified by the
     * template unless the call is inside the owner's own body. */
    int shortName = 0;
    int owner = QV_VAR_FIELD(edt, templ, VAR_STRUCTParentpos, int);
    if (!cls_record_ok(edt, owner))
        owner = 0;
    int name = QV_PARA_NAME(edt, templ);
    // Operator numbers start at 1 while the name table starts at 0, hence op - 1; a result of 0 or
    // less leaves the plain name in use.
    int op = get_operator_number(edt, name);
    if (op > 0)
        name = edt->KEYW_buf_operator[op - 1];
    // Must stay in step with instantiate_template: if the two build different names for the same
    // arguments, an instance that exists is not found and gets made again.
    int memberOfDefined = owner && edt->DeepPos == owner;
    name = make_instance_name(edt, name, args, count, memberOfDefined ? 0 : templ, &shortName, nameFlag,
                              NULL, templ);
    if (name <= 0 || name >= QV_INNER_BASE)
        return 0;
    int rec = 0;
    // The class is searched first and the general lookup is the fallback. Both searches take the
    // address of their argument, so they work on copies and the name itself stays usable for the
    // second one.
    if (cls_record_ok(edt, classRecord)) {
        int cls = classRecord;
        rec = find_class_member(edt, &cls, name, 0, 1);
    }
    if (!cls_record_ok(edt, rec)) {
        int varpos = name;
        rec = QV_compile_get_variablename(edt, &varpos, QV_SEARCH_ALL);
        if (cls_not_found(varpos))
            rec = 0;
    }
    // The name alone proves little, because the record found may be the head of a chain of
    // overloads, so the chain is searched for one that came from this template.
    return cls_record_ok(edt, rec) ? generated_from(edt, rec, templ) : 0;
}

/* The instance record for the arguments (existing or made), 0 on failure. */
static int make_instance(QVPP *edt, int templ, ARGDATA *args, int count)
{
    // While the instance is built, its arguments are published in edt. The previous values are
    // restored afterwards, so an instantiation started inside another one hands the outer
    // arguments back intact.
    ARGDATA *savedDat = edt->decltype_Dat;
    unsigned char savedCnt = edt->decltype_cnt;
    int savedClass = edt->func_class_Parapos;
    edt->decltype_Dat = args;
    edt->decltype_cnt = (unsigned char)count;
    // A template without a parent is instantiated with the current function class cleared, even
    // when the call stands inside a member function.
    if (QV_VAR_FIELD(edt, templ, VAR_STRUCTParentpos, int) == 0)
        edt->func_class_Parapos = 0;
    int value = 0;
    int rec = instantiate_template(edt, NULL, (int *)(void *)args, count, templ, &value, 1, 0);
    edt->decltype_Dat = savedDat;
    edt->decltype_cnt = savedCnt;
    edt->func_class_Parapos = savedClass;
    // A value in this keyword range signals failure even if a record came back, so it is tested
    // before the record.
    if ((unsigned int)value >= QV_KEYW_hasName_noDef && (unsigned int)value < QV_KEYW_CEND)
        return 0;
    return cls_record_ok(edt, rec) ? rec : 0;
}

/* Marks the parameters of the chosen instance: every one argbegin, the ones
 * a pack expanded into tempmac, the first of those moreargs. */
static void mark_instance_parameters(QVPP *edt, int func, FT_BUILD *b)
{
    int params[QV_TMP_PARA_NUM];
    int n = param_records(edt, func, params, QV_TMP_PARA_NUM);
    for (int k = 0; k < n; k++) {
        SET_PARA_STATE(edt, params[k], QV_VSTATE_argbegin);
        // With packParam 1 and packElements 2, parameters 1 and 2 are marked tempmac and parameter
        // 1 also moreargs. With packParam -1 or an empty pack, the parameters get argbegin alone.
        if (b->packParam >= 0 && k >= b->packParam && k < b->packParam + b->packElements) {
            SET_PARA_STATE(edt, params[k], QV_VSTATE_tempmac);
            if (k == b->packParam && b->args[b->packFirst].has_more)
                SET_PARA_STATE(edt, params[k], QV_VSTATE_moreargs);
        }
    }
}

/* A constructor template whose instance takes its own class first. */
static int is_copy_shaped_constructor(QVPP *edt, int templ, int func)
{
    // In C++ a constructor template is not used to copy an object by value: for template<class U>
    // S(U) called with an S, the instance would be S(S) and taking its parameter would need the
    // same constructor again. The caller drops such an instance and returns 0.
    if (QV_PARA_NAME(edt, templ) != QV_KEYW_CONSTRUCTOR)
        return 0;
    int params[1];
    if (param_records(edt, func, params, 1) < 1)
        return 0;
    int base = cls_base_kind(edt, params[0]);
    if (!cls_is_class_kind(base) || cls_is_function(edt, params[0]))
        return 0;
    int own = cls_class_of(edt, QV_Get_STRUCT_parent(edt, func));
    int taken = cls_class_of(edt, cls_struct(edt, params[0]));
    // Testing own for nonzero keeps two classes that could not be determined from comparing equal.
    return own && own == taken;
}

/* ------------------------------------------------------------------------
 * Calls
 */
static int build_arguments(QVPP *edt, FT_SHAPE *s, ARGDATA *explicitArgs, int explicitCount,
                           QV_VAR_ATTR *callArgs, int argCount, int report, FT_BUILD *b,
                           int location)
{
    int failed = 0;
    // e counts explicit arguments and i template parameters. Neither is reset between the two
    // loops, so the second one continues with the first parameter that the explicit list did not
    // reach.
    int e = 0;
    int i = 0;
    /* Explicit arguments, parameter by parameter. */
    for (; i < s->count && e < explicitCount; i++) {
        int tparam = s->params[i];
        int name = QV_PARA_NAME(edt, tparam);
        if (is_pack(edt, tparam)) {
            b->packCost++;
            int start = b->count;
            // A pack swallows all explicit arguments that are left, so the outer loop ends after
            // it and parameters behind the pack must come from deduction or defaults.
            for (; e < explicitCount; e++) {
                if (!room(b->count))
                    return 0;
                b->args[b->count] = explicitArgs[e];
                name_argument(&b->args[b->count], name);
                b->count++;
            }
            int given = b->count - start;
            /* A pack whose function parameter comes last also takes the
             * call arguments its explicit elements do not cover. */
            int fm = -1;
            for (int m = 0; m < s->fcount; m++)
                if (names_parameter(edt, s->fparams[m], i))
                    fm = m;
            if (fm >= 0 && fm == s->fcount - 1) {
                // For f(Ts... r) called as f<int, char>(1, 'a', 2.0), given is 2, so call argument
                // 2 is deduced as a third element and packElements becomes 3. When the pack's
                // function parameter is not the last one, the explicit elements are the whole
                // pack.
                for (int m = fm + given; m < argCount; m++) {
                    if (!room(b->count))
                        return 0;
                    ARGDATA *a = &b->args[b->count];
                    if (!deduce_plain(edt, s->fparams[fm], tparam, a, &callArgs[m], &b->cost))
                        return 0;
                    name_argument(a, name);
                    b->count++;
                }
                b->packParam = fm;
                b->packFirst = start;
                b->packElements = b->count - start;
            }
            // Done once the deduced elements have joined the explicit ones, so the flags run
            // through the whole pack as one sequence.
            mark_pack(b->args, start, b->count);
            i++;
            break;
        }
        // The arguments accepted so far are passed along for the check of this one. A nonzero
        // answer means the explicit argument does not fit its parameter.
        if (match_template_parameter(edt, s->templ, tparam, &explicitArgs[e], b->args, b->count,
                                     report) != 0)
            return 0;
        if (!room(b->count))
            return 0;
        b->args[b->count] = explicitArgs[e++];
        name_argument(&b->args[b->count], name);
        b->count++;
    }
    // Arguments are left although all parameters are served; this can only happen without a pack,
    // since a pack would have taken them.
    if (e < explicitCount) {
        if (report)
            QV_compile_err(2977, edt, s->templ, explicitCount, s->count, LOC_TOO_MANY_EXPLICIT,
                           QV_LINE_ERR);
        return 0;
    }
    /* The rest from the call arguments, or from defaults. */
    for (; i < s->count; i++) {
        int tparam = s->params[i];
        int r = deduce_parameter(edt, s, i, callArgs, argCount, b);
        // A contradiction ends the attempt at once and a default is not consulted; the default is
        // for parameters that the call says nothing about.
        if (r < 0)
            return 0;
        if (r > 0) {
            b->deducedAny = 1;
            continue;
        }
        if (!room(b->count))
            return 0;
        if (is_pack(edt, tparam)) {
            b->packCost++;
            empty_pack(&b->args[b->count++], QV_PARA_NAME(edt, tparam));
            continue;
        }
        if (default_template_argument(edt, &b->args[b->count], tparam, b->args, b->count)) {
            b->count++;
            continue;
        }
        if (report)
            QV_compile_err(2783, edt, s->templ, tparam, location, 0, QV_LINE_ERR);
        // The loop goes on after a missing argument, so further parameters without one can be
        // reported in the same pass.
        failed = 1;
    }
    return !failed;
}

// Returns the instance chosen for the call, or 0. The price is added to *cost rather than stored,
// so the caller must have set it beforehand. With a target the instance is made and matched
// directly; without one, an existing instance is reused or the overload chain of a new one is
// ranked. All exits after the allocations go through done, which restores the warning state.
int instantiate_function_template_for_call(QVPP *edt, int chain, int findGenerated,
                                           ARGDATA *explicitArgs, int explicitCount,
                                           QV_VAR_ATTR *classInfo, QV_VAR_ATTR *args,
                                           int argCount, int *cost, int report, int *deferred,
                                           QV_VAR_ATTR *target)
{
    if (deferred)
        *deferred = 0;
    if (!is_function_template(edt, chain) || argCount < 0 || explicitCount < 0)
        return 0;
    if (argCount > 0 && !args)
        return 0;
    ARGDATA *work = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    FT_SHAPE *shape = (FT_SHAPE *)malloc(sizeof(FT_SHAPE));
    if (!work || !shape) {
        free(work);
        free(shape);
        return 0;
    }
    int savedNowr = edt->nowr_warn;
    int savedErrors = edt->lineErr;
    // An attempt with a target is not silent even when report is 0: its warnings are not held back
    // and its errors stay counted.
    int silent = !report && !target;
    if (silent)
        edt->nowr_warn = 1;
    // Records at or above this table size were made during this attempt, which is how the cleanup
    // tells them from older instances.
    int tableBefore = edt->qv_stable_cnt;

    FT_BUILD b;
    memset(&b, 0, sizeof b);
    b.args = work;
    b.packParam = -1;
    int result = 0;
    int created = 0;
    if (!read_shape(edt, chain, shape) ||
        !build_arguments(edt, shape, explicitArgs, explicitCount, args, argCount, report, &b,
                         LOC_NOT_DEDUCED_CALL))
        goto done;

    if (target) {
        int inst = make_instance(edt, chain, work, b.count);
        int c = 0;
        created = inst;
        if (inst && match_argument_list(edt, inst, args, argCount, &c, NULL, NULL) == 0) {
            result = inst;
            if (cost)
                *cost += b.packCost;
        } else {
            // When the instance does not take the arguments, the first two are tried as operands
            // of an operator instead. Neither the result nor the cost of that trial is handed
            // back: the caller sees 0 with *deferred set to 1.
            int c2 = 0;
            deduce_template_arguments(edt, chain, argCount > 1 ? &args[1] : NULL, &c2,
                                      argCount > 0 ? &args[0] : NULL, 0);
            if (deferred)
                *deferred = 1;
            if (cost)
                *cost += b.packCost;
        }
        goto done;
    }

    {
        int classRecord = classInfo ? classInfo->varStructpos : 0;
        int chosen = existing_instance(edt, chain, work, b.count, classRecord, 1);
        if (!chosen) {
            int inst = make_instance(edt, chain, work, b.count);
            if (!inst)
                goto done;
            created = inst;
            // Ranking starts at the new instance but covers everything linked behind it, so
            // another overload may win. That is why created keeps the new record apart from
            // chosen.
            chosen = rank_chain(edt, inst, args, argCount);
            if (!chosen)
                goto done;
        }
        if (is_copy_shaped_constructor(edt, chain, chosen))
            goto done;
        mark_instance_parameters(edt, chosen, &b);
        if (findGenerated) {
            int g = generated_from(edt, chosen, chain);
            if (g)
                chosen = g;
        }
        int c = 0;
        // The ranking probes worked on copies; this match runs on the caller's own arguments, so
        // changes such as a function argument renamed to its overload now reach the caller.
        if (match_argument_list(edt, chosen, args, argCount, &c, NULL, NULL) != 0)
            goto done;
        // A match cost of 2, a deduction cost of 1 and one pack add 4. The extra 1 per pack makes
        // a variadic template lose to an otherwise equal one without a pack where the lower cost
        // is preferred.
        if (cost)
            *cost += c + b.cost + b.packCost;
        result = chosen;
    }

done:
    // Any change in the error count fails the attempt, even if an instance was found. Only records
    // made since tableBefore are marked invalid, so an older instance that other calls use is left
    // as it was.
    if (edt->lineErr != savedErrors) {
        /* The attempt reported: what it made is not to be chosen again. */
        if (created && created >= tableBefore && cls_record_ok(edt, created))
            QV_VAR_FIELD(edt, created, VAR_STRUCTpos, int) = QV_VTYPE_invalid;
        else if (result && cls_record_ok(edt, result) && result >= tableBefore)
            QV_VAR_FIELD(edt, result, VAR_STRUCTpos, int) = QV_VTYPE_invalid;
        if (silent)
            edt->lineErr = savedErrors;
        result = 0;
    }
    edt->nowr_warn = savedNowr;
    free(shape);
    free(work);
    return result;
}

/* ------------------------------------------------------------------------
 * Operator templates
 */
int deduce_template_arguments(QVPP *edt, int templateRecord, QV_VAR_ATTR *second, int *cost,
                              QV_VAR_ATTR *first, int report)
{
    // first is required, while second may be NULL for an operator with one operand.
    if (!is_function_template(edt, templateRecord) || !first)
        return 0;
    ARGDATA *work = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM);
    FT_SHAPE *s = (FT_SHAPE *)malloc(sizeof(FT_SHAPE));
    int result = 0;
    int savedNowr = edt->nowr_warn;
    int savedErrors = edt->lineErr;
    if (!report)
        edt->nowr_warn = 1;
    int count = 0, dcost = 0, failed = 0;
    // A failed allocation also leaves through done; free accepts the NULL pointer.
    if (!work || !s || !read_shape(edt, templateRecord, s) || s->fcount < 1)
        goto done;
    for (int i = 0; i < s->count; i++) {
        int tparam = s->params[i];
        int deduced = 0;
        QV_VAR_ATTR *operands[2] = { first, second };
        // Function parameter 0 is paired with first and parameter 1 with second. The search stops
        // at the first operand that yields the template parameter, so for operator+(T, T) the type
        // comes from the left one and the right one is checked when the instance is matched.
        for (int m = 0; m < 2 && m < s->fcount && !deduced; m++) {
            QV_VAR_ATTR *op = operands[m];
            if (!op)
                continue;
            int fp = s->fparams[m];
            if (!room(count)) {
                failed = 1;
                break;
            }
            if (cls_kind(edt, fp) == QV_VAR_mac && names_parameter(edt, fp, i)) {
                if (!deduce_plain(edt, fp, tparam, &work[count], op, &dcost)) {
                    failed = 1;
                    break;
                }
                name_argument(&work[count], QV_PARA_NAME(edt, tparam));
                count++;
                deduced = 1;
            } else if (cls_kind(edt, fp) == QV_VAR_pos) {
                int d = 0, before = count;
                if (!deduce_from_pair(edt, NULL, i, templateRecord, fp, -1, op, work, &count, &d,
                                      &dcost)) {
                    failed = 1;
                    break;
                }
                // Whatever the walker appended without a completed deduction is dropped, so the
                // next operand writes to the same slot.
                if (d && count > before)
                    deduced = 1;
                else
                    count = before;
            }
        }
        if (failed)
            break;
        if (!deduced) {
            if (room(count) && default_template_argument(edt, &work[count], tparam, work, count)) {
                count++;
                continue;
            }
            if (report)
                QV_compile_err(2783, edt, templateRecord, tparam, LOC_NOT_DEDUCED_OPER, 0,
                               QV_LINE_ERR);
            failed = 1;
            break;
        }
    }
    if (!failed) {
        int inst = make_instance(edt, templateRecord, work, count);
        int c = 0;
        // Mind the order of the operands: second is passed before first, as in this function's own
        // parameter list.
        if (inst && match_operator_pair(edt, inst, second, &c, first) == 0) {
            if (cost)
                *cost += c + dcost;
            result = inst;
        }
    }
done:
    if (edt->lineErr != savedErrors) {
        // Without report the trial's errors are taken back, but the instance is still refused.
        if (!report)
            edt->lineErr = savedErrors;
        result = 0;
    }
    edt->nowr_warn = savedNowr;
    free(s);
    free(work);
    return result;
}

/* ------------------------------------------------------------------------
 * Declared types
 */
int fill_template_arguments(QVPP *edt, int functionTemplate, QV_VAR_ATTR *declared, int count,
                            ARGDATA *bindings)
{
    // Returns how many bindings were written, which can be fewer than the template has parameters:
    // one with neither a deduction nor a default is left out without an error. Callers must
    // therefore go by the names in the bindings, not by position.
    FT_SHAPE *s = (FT_SHAPE *)malloc(sizeof(FT_SHAPE));
    if (!s || !bindings || !declared || count < 1 || !read_shape(edt, functionTemplate, s)) {
        free(s);
        return 0;
    }
    int n = 0;
    SRCMEM *row = NULL;
    int srcRow = QV_VAR_FIELD(edt, functionTemplate, VAR_SRCpos, int);
    if (srcRow >= 0 && srcRow < edt->template_srccnt)
        row = &edt->template_srcPointer[srcRow];
    for (int i = 0; i < s->count; i++) {
        int tparam = s->params[i];
        int name = QV_PARA_NAME(edt, tparam);
        int deduced = 0, before = n;
        // declared[0] is matched against the template's stored source text, when it has any;
        // declared[1] onward belong to the function parameters. With count 3 the loop below pairs
        // declared[1] and declared[2] with function parameters 0 and 1.
        if (row && row->buf && row->len > 0) {
            int pos = 0;
            deduce_from_pattern(edt, row->buf, &pos, row->len, &declared[0], functionTemplate,
                                bindings, &n, name, &deduced);
        }
        for (int m = 0; m < s->fcount && m + 1 < count && !(deduced && n > before); m++) {
            int fp = s->fparams[m];
            QV_VAR_ATTR *given = &declared[m + 1];
            if (!room(n))
                break;
            int c = 0;
            if (cls_kind(edt, fp) == QV_VAR_mac && names_parameter(edt, fp, i)) {
                // Unlike in a call, a failed deduction is not final here: the loop moves on to the
                // next function parameter and then to the default.
                if (deduce_plain(edt, fp, tparam, &bindings[n], given, &c)) {
                    name_argument(&bindings[n], name);
                    n++;
                    deduced = 1;
                }
            } else if (cls_kind(edt, fp) == QV_VAR_pos) {
                int d = 0, b0 = n;
                if (deduce_from_pair(edt, NULL, i, functionTemplate, fp, -1, given, bindings, &n,
                                     &d, &c) && d && n > b0)
                    deduced = 1;
                else
                    n = b0;
            }
        }
        if (!(deduced && n > before) && room(n) &&
            default_template_argument(edt, &bindings[n], tparam, bindings, n))
            n++;
    }
    free(s);
    return n;
}

/* ------------------------------------------------------------------------
 * Addresses
 */
/* The instance of one template of the chain for the explicit arguments
 * that converts to target, or 0; silent. */
static int try_address(QVPP *edt, int templ, ARGDATA *explicitArgs, int explicitCount,
                       QV_VAR_ATTR *target, int convMode, ARGDATA *work, FT_SHAPE *s)
{
    if (!read_shape(edt, templ, s) || s->count < explicitCount)
        return 0;
    // Function arguments are not available to deduce from, so the first parameter after the
    // explicit ones needs a default or must be a pack. Leaving here comes before the error state
    // is changed, so nothing has to be restored.
    if (s->count > explicitCount && QV_get_default_pos(edt, s->params[explicitCount]) == 0 &&
        !is_pack(edt, s->params[explicitCount]))
        return 0;
    int savedNowr = edt->nowr_warn;
    int savedErrors = edt->lineErr;
    edt->nowr_warn = 1;
    int count = 0, ok = 1, i = 0;
    for (int e = 0; e < explicitCount && ok; e++, i++) {
        if (is_pack(edt, s->params[i])) {
            int packName = QV_PARA_NAME(edt, s->params[i]);
            int start = count;
            // The inner loop advances the same e, so the pack uses up the explicit list and the
            // break leaves i at the parameter after it.
            for (; e < explicitCount; e++) {
                work[count] = explicitArgs[e];
                name_argument(&work[count++], packName);
            }
            mark_pack(work, start, count);
            i++;
            break;
        }
        if (match_template_parameter(edt, templ, s->params[i], &explicitArgs[e], work, count, 0))
            ok = 0;
        // Also runs after a mismatch, but ok is then 0 and the array is not used for an instance.
        work[count] = explicitArgs[e];
        name_argument(&work[count++], QV_PARA_NAME(edt, s->params[i]));
    }
    for (; ok && i < s->count; i++) {
        if (count >= QV_TMP_PARA_NUM) {
            ok = 0;
            break;
        }
        if (is_pack(edt, s->params[i])) {
            empty_pack(&work[count++], QV_PARA_NAME(edt, s->params[i]));
            continue;
        }
        if (!default_template_argument(edt, &work[count], s->params[i], work, count))
            ok = 0;
        else
            count++;
    }
    int inst = 0;
    if (ok && edt->lineErr == savedErrors) {
        inst = existing_instance(edt, templ, work, count, 0, 1);
        if (!inst)
            inst = make_instance(edt, templ, work, count);
    }
    // Without a target there is nothing to convert to, and an instance that was made without
    // errors is accepted as it is.
    if (inst && edt->lineErr == savedErrors && target) {
        QV_VAR_ATTR a;
        QV_compile_parapos_to_pattr(edt, inst, &a);
        a.exp_type = QV_EXPIS_val;
        // The conversion check gets a copy, so trying several templates of the chain leaves the
        // caller's target unchanged.
        QV_VAR_ATTR t = *target;
        edt->nowr_warn = 2;
        if (check_implicit_conversion(edt, NULL, &t, &a, convMode, QV_EXPIS_val) != 0)
            inst = 0;
    } else if (edt->lineErr != savedErrors) {
        inst = 0;
    }
    if (edt->lineErr != savedErrors)
        inst = 0;
    // The count is put back in every case, so a template that fails here does not make the
    // surrounding expression fail; the caller simply tries the next one.
    edt->lineErr = savedErrors;
    edt->nowr_warn = savedNowr;
    return inst;
}

int compile_template_function_address(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                      QV_BUFFER *code, QV_VAR_ATTR *target, QV_VAR_ATTR *chain,
                                      int convMode, unsigned char *next)
{
    unsigned char c = 0;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    // Without an explicit argument list there is nothing to do: *pos stays where it was, no code
    // is emitted, and the character seen is passed on through next.
    if (c != '<') {
        if (next)
            *next = c;
        return *pos;
    }
    // One block holds two arrays: the parsed arguments in the first half and, in the second, the
    // work array that try_address rebuilds for each template. The explicit arguments thus survive
    // a failed try.
    ARGDATA *explicitArgs = (ARGDATA *)malloc(sizeof(ARGDATA) * QV_TMP_PARA_NUM * 2);
    FT_SHAPE *s = (FT_SHAPE *)malloc(sizeof(FT_SHAPE));
    if (!explicitArgs || !s) {
        free(explicitArgs);
        free(s);
        // Even when memory runs out the list is stepped over, so the parser continues behind it
        // and not in the middle of the arguments.
        skip_template_argument_list(edt, tokens, pos, end);
        if (next)
            cls_peek(edt, tokens, *pos, end, next);
        return *pos;
    }
    int count = parse_template_args(edt, tokens, &p, end, explicitArgs, QV_TMP_PARA_NUM, 0, 0, 0,
                                    0, NULL);
    *pos = p;
    int found = 0;
    int head = chain ? chain->varParapos : 0;
    if (count >= 0 && cls_record_ok(edt, head)) {
        int guard = 0;
        // The first template in the chain whose instance fits is taken; later ones are not
        // compared for a better fit. Ordinary functions in the chain are skipped.
        for (int rec = head; cls_record_ok(edt, rec) && !found && guard < 4096; guard++) {
            if (is_function_template(edt, rec))
                found = try_address(edt, rec, explicitArgs, count, target, convMode,
                                    explicitArgs + QV_TMP_PARA_NUM, s);
            int nx = QV_get_Func_Last_pos(edt, rec);
            if (nx == rec)
                break;
            rec = nx;
        }
    }
    // A found record implies that chain is not NULL, because the search started from its
    // varParapos. chain is overwritten to describe the instance. If nothing was found, no code is
    // emitted and chain is unchanged, although *pos has moved past the list.
    if (found) {
        emit_op_int(edt, code, QV_CODE_funcpush, QV_compile_get_defpos(edt, found));
        QV_compile_parapos_to_pattr(edt, found, chain);
        chain->exp_type = QV_EXPIS_val;
        SET_PARA_STATE(edt, found, QV_VSTATE_referenced);
    }
    free(s);
    free(explicitArgs);
    *pos = cls_peek(edt, tokens, *pos, end, &c);
    if (next)
        *next = c;
    return *pos;
}
