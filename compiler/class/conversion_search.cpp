/* conversion_search.cpp - which user-defined conversion turns a value into
 * another type: a converting constructor of the target class, or a
 * conversion function ("operator force") of the value's class.
 *
 * Constructors are chosen by overload resolution over the class's
 * constructor chain with the one argument. Conversion functions are ranked
 * by their result type against the target: 0 for the same type, 8 for a
 * pointer that differs only in const, 10 more for an arithmetic or integral
 * target that needs a standard conversion (1 for a truth test), 10 more
 * again for a pointer result. The class's own chain is ranked first, then
 * the chains of its bases; the first of equal costs is kept.
 */
#include <limits.h>
#include <stdlib.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/lookup.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

#define EXPLICIT_DEPTH_MAX  10      /* nested conversion searches */
#define CHAIN_GUARD         256
#define BASE_DEPTH_MAX      16
#define TEMPLATES_MAX       16      /* conversion templates tried per chain */

/* ------------------------------------------------------------------------
 * Converting constructors
 */
int find_converting_constructor(QVPP *edt, int classRecord, QV_VAR_ATTR *arg)
{
    if (arg == NULL || !cv_record_ok(edt, classRecord) || edt->explicit_flag > EXPLICIT_DEPTH_MAX)
        return 0;
    classRecord = complete_class_type(edt, classRecord);
    if (cv_class_based(arg) && cv_record_ok(edt, arg->varStructpos))
        complete_class_type(edt, arg->varStructpos);
    int cls = classRecord;
    int chain = find_class_member(edt, &cls, QV_KEYW_CONSTRUCTOR, 0, 1);
    if (!cv_record_ok(edt, chain) || !IS_PARA_STATE(edt, chain, QV_VSTATE_function))
        return 0;
    int nowr = edt->nowr_warn;
    int errors = edt->lineErr;
    edt->nowr_warn = 2;
    edt->explicit_flag++;
    int cost = 0;
    int found = resolve_overload(edt, NULL, arg, 1, chain, 0, OVL_MODE_SILENT, &cost, NULL, NULL,
                                 NULL, 0);
    edt->explicit_flag--;
    edt->nowr_warn = nowr;
    edt->lineErr = errors;
    return cv_record_ok(edt, found) ? found : 0;
}

/* ------------------------------------------------------------------------
 * Conversion functions
 */

/* The result of conversion function f as a value attribute. */
static void result_of(QVPP *edt, int f, QV_VAR_ATTR *r)
{
    QV_compile_parapos_to_pattr(edt, f, r);
    r->varState &= ~QV_VSTATE_function;
    r->varType = r->varStars > 0 ? QV_VAR_address : r->varBaseType;
    take_member_result(edt, r, f);
    r->varParapos = 0;
}

static int arithmetic(const QV_VAR_ATTR *a)
{
    return a->varStars == 0 && !cv_ref(a) && a->varBaseType <= QV_VAR_double &&
           !cv_class_based(a) && !cv_funcptr(a) && !cv_memberptr(a);
}

static int integral(const QV_VAR_ATTR *a)
{
    return arithmetic(a) && !cv_is_floating(a->varBaseType);
}

/* The cost of converting the result r to the target t, -1 when it cannot. */
static int conversion_cost(QVPP *edt, const QV_VAR_ATTR *r, const QV_VAR_ATTR *t)
{
    QV_VAR_ATTR a = *r, b = *t;
    cv_drop_reference(&a);
    cv_drop_reference(&b);
    /* Only the bits that make a type: a function record's state words mean
     * other things in the bits shared with long, signed and volatile. */
    a.varState &= QV_VSTATE_elementptr;
    b.varState &= QV_VSTATE_elementptr;
    int cost = 0;
    if (cv_memberptr(&a) && cv_memberptr(&b) && a.varParentpos != b.varParentpos &&
        cv_record_ok(edt, a.varParentpos) && cv_record_ok(edt, b.varParentpos) &&
        QV_VAR_FIELD(edt, a.varParentpos, VAR_STRUCTpos, int) ==
            QV_VAR_FIELD(edt, b.varParentpos, VAR_STRUCTpos, int))
        a.varParentpos = b.varParentpos;    /* one class, named by its typedef or its definition */
    if (a.varStars > 0 && a.varConst != b.varConst) {
        cost = 8;
        a.varConst = b.varConst;
    }
    if (compare_attr_types(edt, &a, &b) == 0)
        return cost;
    int accepted = (arithmetic(&a) && arithmetic(&b)) || (cv_void_pointer(&b) && a.varStars > 0) ||
                   (integral(&b) && !(cv_class_based(&a) && a.varStars == 0) &&
                    !(cv_enum_value(&a) && a.varStars == 0));
    if (!accepted)
        return -1;
    /* A truth test pays no conversion price, but an exact result (operator
     * bool) still goes first. */
    cost += (t->exState & QV_exSTA_logic) ? 1 : 10;
    if (a.varStars > 0)
        cost += 10;
    return cost;
}

/* The tokens of a conversion template's type between `operator` and `(`,
 * and in *stars the `*` among them. */
static int pattern_tokens(QVPP *edt, int tmpl, int *stars)
{
    *stars = 0;
    unsigned char *text = NULL;
    int start = 0, length = 0;
    if (!conversion_template_type(edt, tmpl, &text, &start, &length))
        return 0;
    int len = start + length;
    int n = 0;
    unsigned char c;
    for (int r = cls_next(edt, text, start, len, &c); r < len && n < 4096;) {
        n++;
        *stars += c == '*';
        r = c == '<' ? cls_skip_group(edt, text, r, len) : r + cls_token_size(text, r, len);
        r = cls_next(edt, text, r, len, &c);
    }
    return n;
}

/* The instance of conversion template tmpl whose result type is deduced
 * from the target: the text behind `operator` is the pattern. 0 when the
 * target does not fit it or the instance cannot be made. */
static int instantiate_for_target(QVPP *edt, int tmpl, const QV_VAR_ATTR *target)
{
    if (QV_VAR_FIELD(edt, tmpl, VAR_TEMPisFuncpos, unsigned char) != 1 ||
        QV_VAR_FIELD(edt, tmpl, VAR_TypeNumPos, unsigned char) != 1)
        return 0;
    int row = QV_VAR_FIELD(edt, tmpl, VAR_SRCpos, int);
    if (row < 0 || row >= edt->template_srccnt || !edt->template_srcPointer[row].buf)
        return 0;
    const unsigned char *text = edt->template_srcPointer[row].buf;
    int len = edt->template_srcPointer[row].len;
    int at = GET_PARA_VALUE(edt, tmpl);
    if (at < 0 || at + 5 > len)
        return 0;
    if (EXDATlen(edt, tmpl) < TEMP_PARAM_RECORD_SIZE)
        return 0;
    int param = tmpl + VAR_HEAD_SIZE;
    QV_VAR_ATTR t = *target;
    cv_drop_reference(&t);
    t.exState = 0;
    ARGDATA *args = (ARGDATA *)calloc(QV_TMP_PARA_NUM, sizeof(ARGDATA));
    if (!args)
        return 0;
    int n = 0, deduced = 0, pos = at + 5;
    deduce_from_pattern(edt, text, &pos, len, &t, tmpl, args, &n, QV_PARA_NAME(edt, param),
                        &deduced);
    /* The pattern's levels and the deduced ones make the target's: `T*`
     * deduces nothing from int. */
    int patternStars = 0;
    pattern_tokens(edt, tmpl, &patternStars);
    int inst = 0;
    if (deduced && n == 1 && args[0].atrv.varType == QV_VAR_typedef &&
        args[0].atrv.varStars + patternStars != t.varStars)
        deduced = 0;
    if (deduced && n == 1) {
        int value = 0;
        int r = instantiate_template(edt, (unsigned char *)&t, (int *)args, 1, tmpl, &value, 0, 0);
        if (value != QV_KEYW_hasName_noDef && cv_record_ok(edt, r) &&
            IS_PARA_STATE(edt, r, QV_VSTATE_function))
            inst = r;
    }
    free(args);
    return inst;
}

void rank_conversion_functions(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result,
                               int *best, int *bestCost, QV_VAR_ATTR *source)
{
    (void)source;
    if (target == NULL || best == NULL || bestCost == NULL)
        return;
    int templates[TEMPLATES_MAX];
    int templateCount = 0;
    for (int f = chain, guard = 0; cv_record_ok(edt, f) && guard < CHAIN_GUARD; guard++) {
        int kind = QV_var_head(edt, f)->type;
        /* Conversion templates are tried when no function fits exactly. */
        if (kind == QV_VAR_template && templateCount < TEMPLATES_MAX)
            templates[templateCount++] = f;
        int candidate = kind != QV_VAR_template && IS_PARA_STATE(edt, f, QV_VSTATE_function) &&
                        !(edt->explicit_flag && IS_PARA_STATE(edt, f, QV_VSTATE_explicit));
        if (candidate) {
            QV_VAR_ATTR r;
            result_of(edt, f, &r);
            int cost = conversion_cost(edt, &r, target);
            if (cost >= 0 && cost < *bestCost) {
                *best = f;
                *bestCost = cost;
                if (result)
                    *result = r;
            }
        }
        int next = QV_get_Func_Last_pos(edt, f);
        if (next == f || next <= 0)
            break;
        f = next;
    }
    /* Of two templates that both convert exactly, the one whose pattern
     * writes more of the type is the more specialized: `operator T*()`
     * before `operator T()` for int*. */
    int bestWritten = -1;
    for (int i = 0; i < templateCount && (*bestCost != 0 || bestWritten >= 0); i++) {
        int inst = instantiate_for_target(edt, templates[i], target);
        if (!inst)
            continue;
        QV_VAR_ATTR r;
        result_of(edt, inst, &r);
        /* An instance's result is the target itself or nothing. */
        int cost = conversion_cost(edt, &r, target);
        int stars = 0;
        int written = pattern_tokens(edt, templates[i], &stars);
        if (cost >= 0 && cost < 10 && (cost < *bestCost || (cost == *bestCost && written > bestWritten))) {
            *best = inst;
            *bestCost = cost;
            bestWritten = written;
            if (result)
                *result = r;
        }
    }
}

/* The class's own conversion functions, then those of its bases. */
static void rank_class(QVPP *edt, int cls, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result,
                       int *best, int *bestCost, QV_VAR_ATTR *source, int depth)
{
    if (!cv_record_ok(edt, cls) || depth > BASE_DEPTH_MAX)
        return;
    if (chain == 0) {
        int c = cls;
        chain = find_class_member(edt, &c, QV_operator_name(edt, QV_OPERATOR_force), 0, 1);
    }
    if (cv_record_ok(edt, chain))
        rank_conversion_functions(edt, chain, target, result, best, bestCost, source);
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    if (EXDATlen(edt, cls) <= 0 || end > edt->qv_stable_cnt)
        return;
    for (int p = first; p + VAR_BLANK_HEAD <= end; p += THIS_ITEM_LEN(edt, p)) {
        if (EXDATlen(edt, p) < 0 || p + THIS_ITEM_LEN(edt, p) > end ||
            QV_var_head(edt, p)->type != QV_VAR_classbase)
            break;
        int base = QV_var_head(edt, p)->structPos;
        if (base != cls)
            rank_class(edt, base, 0, target, result, best, bestCost, source, depth + 1);
    }
}

int select_conversion_function(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result,
                               QV_VAR_ATTR *source)
{
    if (target == NULL)
        return 0;
    int best = 0, bestCost = INT_MAX;
    int cls = source && cv_class_based(source) ? source->varStructpos : 0;
    if (cv_record_ok(edt, cls))
        rank_class(edt, cls, chain, target, result, &best, &bestCost, source, 0);
    else if (cv_record_ok(edt, chain))
        rank_conversion_functions(edt, chain, target, result, &best, &bestCost, source);
    return best;
}

int find_conversion_function(QVPP *edt, QV_VAR_ATTR *source, QV_VAR_ATTR *target,
                             QV_VAR_ATTR *result)
{
    if (source == NULL || target == NULL || !cv_class_based(source) ||
        !cv_record_ok(edt, source->varStructpos))
        return 0;
    complete_class_type(edt, source->varStructpos);
    unsigned char saved = edt->explicit_flag;
    edt->explicit_flag = (unsigned char)(saved ? saved : 1);
    int f = select_conversion_function(edt, 0, target, result, source);
    edt->explicit_flag = saved;
    return f;
}
