/* operator_calls.cpp - operator functions: an operator whose operand is a
 * class object becomes a call of the operator function that fits, and the
 * conversion functions ("operator force") are called the same way.
 *
 * The operands' code lies at the end of the buffer, the left operand's from
 * leftStart, the right one's from rightStart. It is set aside, the buffer is
 * cut back to leftStart and the call is written in its place: argbin, the
 * arguments last first (each converted to its parameter and closed by
 * argvar), the slot of a class result, then for a member function the
 * object into the object register, and the call.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/expr/calls.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/expr/emit.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/lookup.h"
#include "compiler/expr/lookup_util.h"
#include "compiler/expr/pending.h"
#include "compiler/expr/level_code.h"
#include "compiler/decl/declarator.h"
#include "compiler/decl/lifetime.h"
#include "compiler/class/class.h"
#include "compiler/driver/preprocessor.h"

#define LOC_OPERATOR_CODE   16184
#define LOC_BINARY_CODE     20413
#define NO_COST             0x7FFFFFFF

/* A class object operand (a reference to one counts): not a pointer,
 * function pointer or function. */
static int class_operand(const QV_VAR_ATTR *a)
{
    if (!a || !cv_class_based(a) || cv_funcptr(a) || cv_function(a) || cv_memberptr(a))
        return 0;
    return a->varStars == 0 || (a->varStars == 1 && cv_ref(a));
}

/* The index-th parameter of f that takes an argument, or 0. */
static int parameter_at(QVPP *edt, int f, int index)
{
    if (!cv_record_ok(edt, f) || EXDATlen(edt, f) < 0)
        return 0;
    int p = f + VAR_HEAD_SIZE, e = p + EXDATlen(edt, f);
    if (e > edt->qv_stable_cnt)
        return 0;
    for (; p + VAR_BLANK_HEAD <= e && EXDATlen(edt, p) >= 0 && p + THIS_ITEM_LEN(edt, p) <= e;
         p += THIS_ITEM_LEN(edt, p)) {
        if (IS_PARA_STATE(edt, p, QV_VSTATE_npack) || QV_var_head(edt, p)->type > QV_VAR_enum)
            continue;
        if (index-- == 0)
            return p;
    }
    return 0;
}

static int is_member_function(QVPP *edt, int f)
{
    return cv_record_ok(edt, f) && QV_Get_STRUCT_parent(edt, f) != 0;
}

/* The operator function chain named nameId in class cls (bases included). */
static int member_chain(QVPP *edt, int cls, int nameId)
{
    if (!cv_record_ok(edt, cls))
        return 0;
    complete_class_type(edt, cls);
    int c = cls;
    int m = find_class_member(edt, &c, nameId, 1, 1);
    if (!cv_record_ok(edt, m))
        return 0;
    if (QV_var_head(edt, m)->type == QV_VAR_template)  /* member function templates */
        return QV_VAR_FIELD(edt, m, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC ? m : 0;
    return IS_PARA_STATE(edt, m, QV_VSTATE_function) ? m : 0;
}

/* The non-member chain kept with the name's hash entry. */
static int global_chain(QVPP *edt, int nameId)
{
    int rec = lk_binding(edt, nameId);
    if (rec && QV_var_head(edt, rec)->type == QV_VAR_template &&
        QV_VAR_FIELD(edt, rec, VAR_TEMPisFuncpos, unsigned char) == TEMP_IS_FUNC &&
        QV_VAR_FIELD(edt, rec, VAR_STRUCTParentpos, int) == 0)
        return rec;     /* operator templates; resolution deduces them */
    if (!rec || !IS_PARA_STATE(edt, rec, QV_VSTATE_function) || is_member_function(edt, rec))
        return 0;
    return rec;
}

/* The first parameter of f is a class value of class cls (by value or one
 * reference level). */
static int takes_class_value(QVPP *edt, int f, int cls)
{
    int p = parameter_at(edt, f, 0);
    if (!p)
        return 0;
    QV_VAR_ATTR a;
    QV_compile_parapos_to_pattr(edt, p, &a);
    return class_operand(&a) && a.varType != QV_VAR_array && a.varStructpos == cls;
}

/* Code set aside while the call is written. */
typedef struct {
    unsigned char local[64];
    unsigned char *bytes;
    int len;
} SAVED_CODE;

static int save_code(QVPP *edt, QV_BUFFER *code, int from, SAVED_CODE *s, int location)
{
    s->len = code->cnt - from;
    s->bytes = s->local;
    if (s->len < 0)
        s->len = 0;
    if (s->len > (int)sizeof s->local) {
        s->bytes = (unsigned char *)malloc((size_t)s->len);
        if (s->bytes == NULL) {
            QV_compile_err(1111, edt, location, 0, 0, 0, QV_LINE_ERR);
            return 0;
        }
    }
    memcpy(s->bytes, cv_bytes(code) + from, (size_t)s->len);
    code->cnt = from;
    return 1;
}

static void free_code(SAVED_CODE *s)
{
    if (s->bytes != s->local)
        free(s->bytes);
}

static void append_code(QVPP *edt, QV_BUFFER *code, const unsigned char *bytes, int len)
{
    if (len > 0 && cv_room(edt, code, len + 8)) {
        memcpy(cv_bytes(code) + code->cnt, bytes, (size_t)len);
        code->cnt += len;
    }
}

/* The conversion function of the operand's class (or of a base) to the
 * target value type, searched without diagnostics; its result in result. */
static int silent_conversion(QVPP *edt, const QV_VAR_ATTR *operand, QV_VAR_ATTR *target,
                             QV_VAR_ATTR *result)
{
    QV_VAR_ATTR source = *operand;
    cv_drop_reference(&source);
    memset(result, 0, sizeof *result);
    target->exp_type = QV_EXPIS_val;
    int nowr = edt->nowr_warn;
    edt->nowr_warn = 2;
    int f = find_conversion_function(edt, &source, target, result);
    edt->nowr_warn = nowr;
    return f;
}

/* A conversion function of the operand's class (or of a base) yields a
 * value of the parameter's class (by value or reference). */
static int converts_to_class(QVPP *edt, const QV_VAR_ATTR *operand, const QV_VAR_ATTR *param)
{
    QV_VAR_ATTR target = *param, result;
    cv_drop_reference(&target);
    target.varConst = 0;
    int f = silent_conversion(edt, operand, &target, &result);
    return f && cv_class_based(&result) && result.varStars == (cv_ref(&result) ? 1 : 0);
}

/* A class parameter made from the operand by a converting constructor
 * (not an explicit one). */
static int constructs_from(QVPP *edt, const QV_VAR_ATTR *param, const QV_VAR_ATTR *operand)
{
    QV_VAR_ATTR target = *param;
    cv_drop_reference(&target);
    if (!cv_class_value(&target) || !cv_record_ok(edt, target.varStructpos))
        return 0;
    QV_VAR_ATTR value = *operand;
    int ctor = find_converting_constructor(edt, target.varStructpos, &value);
    return ctor > 0 && !IS_PARA_STATE(edt, ctor, QV_VSTATE_explicit);
}

/* A class or enumeration operand is taken by a parameter of its own type
 * (by value or reference), of a base of it, or of a class that one of its
 * conversion functions yields; other operands are left to the conversion
 * of the argument. Keeps a non-member operator of other classes from being
 * taken for operands it cannot be meant for. */
static int parameter_takes(QVPP *edt, int f, int index, const QV_VAR_ATTR *operand)
{
    if (!operand)
        return 1;
    int classOperand = class_operand(operand);
    int enumOperand = !classOperand && cv_enum_value(operand) && operand->varStars == 0;
    if (!classOperand && !enumOperand)
        return 1;
    int p = parameter_at(edt, f, index);
    if (!p)
        return 0;
    QV_VAR_ATTR a;
    QV_compile_parapos_to_pattr(edt, p, &a);
    if (!(a.varStars == 0 || (a.varStars == 1 && cv_ref(&a))))
        return 0;
    if (classOperand)
        return cv_class_based(&a) && (a.varStructpos == operand->varStructpos ||
                                      has_base_path(edt, operand->varStructpos, a.varStructpos, NULL) ||
                                      converts_to_class(edt, operand, &a) ||
                                      constructs_from(edt, &a, operand));
    return a.varStructpos == operand->varStructpos;
}

static int non_member_fits(QVPP *edt, int f, QV_VAR_ATTR *left, QV_VAR_ATTR *right)
{
    return parameter_takes(edt, f, 0, left) && parameter_takes(edt, f, 1, right);
}

/* The operator function chosen so far, and the namespaces searched. */
typedef struct {
    int best, cost, leftTaken;
    int searched[16];
    int nSearched;
} CHOICE;

/* found (at cost c) replaces the choice when it is another function that
 * takes the operands. */
static void take_candidate(QVPP *edt, CHOICE *ch, int found, int c, QV_VAR_ATTR *left,
                           QV_VAR_ATTR *right)
{
    if (found == ch->best || !cv_record_ok(edt, found))
        return;
    if (!is_member_function(edt, found) && !non_member_fits(edt, found, left, right))
        return;
    ch->best = found;
    ch->cost = c;
    ch->leftTaken = !is_member_function(edt, found);
}

/* The operator name in the namespace of class cls, when that is set, is
 * not the current one and was not searched before; a candidate replaces
 * the choice only when it is strictly cheaper. */
static void search_class_namespace(QVPP *edt, CHOICE *ch, int cls, int nameId, QV_VAR_ATTR *left,
                                   QV_VAR_ATTR *right)
{
    if (!cv_record_ok(edt, cls))
        return;
    int ns = QV_get_nsID_pos(edt, cls);
    if (ns == 0 || ns == edt->curNS)
        return;
    for (int i = 0; i < ch->nSearched; i++)
        if (ch->searched[i] == ns)
            return;
    if (ch->nSearched < 16)
        ch->searched[ch->nSearched++] = ns;
    int savedId = -1;
    int area[NS_VECTOR_WORDS];
    enter_declaring_namespace(edt, cls, &savedId, area);
    if (savedId == -1)
        return;
    int found = ch->best, c = ch->cost, taken = 0;
    find_operator_candidates_in_namespaces(edt, nameId, right, left, &found, &c, &taken);
    leave_declaring_namespace(edt, savedId, area);
    take_candidate(edt, ch, found, c, left, right);
}

/* The operand reaches parameter index of f only through a user-defined
 * conversion: a class operand of another class than the parameter's (or
 * its bases), or a non-class operand for a class parameter. */
static int needs_user_conversion(QVPP *edt, int f, int index, const QV_VAR_ATTR *operand)
{
    int p = parameter_at(edt, f, index);
    if (!p || !operand)
        return 0;
    QV_VAR_ATTR a;
    QV_compile_parapos_to_pattr(edt, p, &a);
    cv_drop_reference(&a);
    if (!class_operand(operand))
        return cv_class_value(&a);
    return !(cv_class_based(&a) && (a.varStructpos == operand->varStructpos ||
                                    has_base_path(edt, operand->varStructpos, a.varStructpos, NULL)));
}

/* The operand as an operand of a built-in arithmetic operator: 0 as it is,
 * 1 through a conversion function of its class, -1 not at all. Pointers
 * are left out: the built-in forms that take them are not compared. */
static int builtin_operand(QVPP *edt, const QV_VAR_ATTR *operand)
{
    if (!class_operand(operand)) {
        int arithmetic = operand->varStars == 0 && !cv_funcptr(operand) && !cv_function(operand) &&
                         (operand->varType <= QV_VAR_float || cv_enum_value(operand)) &&
                         operand->varType != QV_VAR_void;
        return arithmetic ? 0 : -1;
    }
    QV_VAR_ATTR target, result;
    memset(&target, 0, sizeof target);
    target.varType = target.varBaseType = QV_VAR_int;
    target.varBaseSize = 4;
    return silent_conversion(edt, operand, &target, &result) && result.varStars == 0 ? 1 : -1;
}

/* An operator with built-in candidates for arithmetic operands. */
static int has_builtin_form(int number)
{
    return (number >= QV_OPERATOR_add && number <= QV_OPERATOR_or) ||
           (number >= QV_OPERATOR_lt && number <= QV_OPERATOR_ge) ||
           number == QV_OPERATOR_two_equ || number == QV_OPERATOR_fei_equ;
}

/* A chosen function f that takes an operand through a user-defined
 * conversion against the built-in operator: each operand is compared by
 * whether it needs such a conversion. 1 keeps f, 0 leaves the operator to
 * the built-in one, -1 when neither is better (ambiguous). */
static int against_builtin(QVPP *edt, int f, int leftTaken, QV_VAR_ATTR *left, QV_VAR_ATTR *right)
{
    int fu[2] = { leftTaken ? needs_user_conversion(edt, f, 0, left) : 0,
                  needs_user_conversion(edt, f, leftTaken ? 1 : 0, right) };
    if (!fu[0] && !fu[1])
        return 1;
    int bu[2] = { builtin_operand(edt, left), builtin_operand(edt, right) };
    if (bu[0] < 0 || bu[1] < 0)
        return 1;
    int fBetter = fu[0] < bu[0] || fu[1] < bu[1];
    int bBetter = bu[0] < fu[0] || bu[1] < fu[1];
    if (fBetter != bBetter)
        return fBetter;
    return -1;
}

/* The chosen operator function for the operands, 0 when none fits. */
static int choose_operator(QVPP *edt, int nameId, int number, QV_VAR_ATTR *left,
                           QV_VAR_ATTR *right, int targetRecord, int *leftTaken, int *ambiguous)
{
    int lclass = class_operand(left) ? left->varStructpos : 0;
    int members = lclass ? member_chain(edt, lclass, nameId) : 0;
    int cost = 0, taken = 0;
    *leftTaken = 0;
    if (number == QV_OPERATOR_force) {
        if (!members)
            return 0;
        QV_VAR_ATTR t;
        if (cv_record_ok(edt, targetRecord)) {
            QV_compile_parapos_to_pattr(edt, targetRecord, &t);
            cv_drop_reference(&t);
            int f = 0, c = NO_COST;
            rank_conversion_functions(edt, members, &t, NULL, &f, &c, left);
            return f;
        }
        if (right) {
            int f = select_conversion_function(edt, members, right, NULL, left);
            if (f || edt->force_opFlag)
                return f;
        }
        /* Without a target a template cannot be instantiated: the first
         * conversion function. */
        for (int g = 0; cv_record_ok(edt, members) && g < 256; g++) {
            if (QV_var_head(edt, members)->type != QV_VAR_template)
                return members;
            int next = QV_get_Func_Last_pos(edt, members);
            if (next == members || next <= 0)
                break;
            members = next;
        }
        return 0;
    }
    if (number == QV_OPERATOR_equ) {
        if (!members || !right)
            return 0;
        int f = resolve_overload(edt, NULL, right, 1, members, 0, OVL_MODE_SILENT, &cost, left,
                                 &taken, NULL, 0);
        if (f && class_operand(right) && right->varStructpos == lclass &&
            !takes_class_value(edt, f, lclass))
            return 0;
        return f;
    }
    if (number == QV_OPERATOR_array || number == QV_OPERATOR_attr) {
        if (!members)
            return 0;
        return resolve_overload(edt, NULL, right, right ? 1 : 0, members, 0, OVL_MODE_SILENT,
                                &cost, left, &taken, NULL, 0);
    }
    int globals = global_chain(edt, nameId);
    int best = 0, bestCost = NO_COST;
    if (right && class_operand(right))
        complete_class_type(edt, right->varStructpos);
    unsigned char ex = left->exState;
    left->exState |= QV_exSTA_oper_class;
    if (members) {
        cost = NO_COST;
        best = resolve_overload(edt, NULL, right, right ? 1 : 0, members, 0, OVL_MODE_SILENT,
                                &cost, left, &taken, left, globals);
        if (best && !is_member_function(edt, best) && !non_member_fits(edt, best, left, right))
            best = 0;
        if (best) {
            bestCost = cost;
            *leftTaken = !is_member_function(edt, best);
        }
    }
    if (!best && globals) {
        cost = NO_COST;
        best = resolve_overload(edt, NULL, right, right ? 1 : 0, globals, 0, OVL_MODE_SILENT,
                                &cost, NULL, &taken, left, 0);
        if (best && !non_member_fits(edt, best, left, right))
            best = 0;
        if (best) {
            bestCost = cost;
            *leftTaken = 1;
        }
    }
    CHOICE ch = { best, bestCost, *leftTaken, { 0 }, 0 };
    int found = best, c = bestCost;
    find_operator_candidates_in_namespaces(edt, nameId, right, left, &found, &c, &taken);
    take_candidate(edt, &ch, found, c, left, right);
    /* The namespaces of the operands' classes (or enumerations) and of the
     * left one's bases. */
    if (lclass) {
        search_class_namespace(edt, &ch, lclass, nameId, left, right);
        int first = lclass + VAR_HEAD_SIZE, end = first + EXDATlen(edt, lclass);
        for (int p = first; EXDATlen(edt, lclass) > 0 && end <= edt->qv_stable_cnt &&
                            p + VAR_BLANK_HEAD <= end; p += THIS_ITEM_LEN(edt, p)) {
            if (EXDATlen(edt, p) < 0 || p + THIS_ITEM_LEN(edt, p) > end ||
                QV_var_head(edt, p)->type != QV_VAR_classbase)
                break;
            search_class_namespace(edt, &ch, QV_var_head(edt, p)->structPos, nameId, left, right);
        }
    } else if (cv_enum_value(left) && left->varStars == 0) {
        search_class_namespace(edt, &ch, left->varStructpos, nameId, left, right);
    }
    if (right && (class_operand(right) || (cv_enum_value(right) && right->varStars == 0)))
        search_class_namespace(edt, &ch, right->varStructpos, nameId, left, right);
    /* Last, the namespaces that using-directives nominate. */
    for (int skip = 0; skip < 16; skip++) {
        int rec = lookup_via_using_directives(edt, &nameId, 1, skip);
        if (!cv_record_ok(edt, rec))
            break;
        if (!IS_PARA_STATE(edt, rec, QV_VSTATE_function) || is_member_function(edt, rec))
            continue;
        int uc = NO_COST, ut = 0;
        int f = resolve_overload(edt, NULL, right, right ? 1 : 0, 0, 0, OVL_MODE_SILENT, &uc, NULL,
                                 &ut, left, rec);
        if (cv_record_ok(edt, f) && uc < ch.cost)
            take_candidate(edt, &ch, f, uc, left, right);
    }
    left->exState = ex;
    *leftTaken = ch.leftTaken;
    if (ch.best && right && has_builtin_form(number)) {
        int keep = against_builtin(edt, ch.best, ch.leftTaken, left, right);
        if (keep < 0) {
            QV_VAR_ATTR operands[2] = { *left, *right };
            QV_compile_err(2668, edt, ch.best, 2, (intptr_t)operands, ch.best, QV_LINE_ERR);
            *ambiguous = ch.best;
        }
        if (keep <= 0)
            return 0;
    }
    return ch.best;
}

/* A class temporary operand whose destructor is still to be registered:
 * it ends with the full expression, unless a by-value parameter of its
 * class takes its bytes (the callee destroys the parameter). */
static void register_operand_temporary(QVPP *edt, QV_VAR_ATTR *operand, int param)
{
    if (!class_operand(operand) || !(operand->varState & QV_VSTATE_has_despos) ||
        operand->destroyVpos == 0 || operand->varParapos != 0)
        return;
    if (param) {
        QV_VAR_ATTR pa;
        QV_compile_parapos_to_pattr(edt, param, &pa);
        if (!cv_ref(&pa) && cv_class_value(&pa) &&
            canonical_class(edt, pa.varStructpos) == canonical_class(edt, operand->varStructpos))
            return;
    }
    add_destructor_call(edt, operand->varStructpos, &edt->localDestructormem, operand->destroyVpos, 0,
                        DESTRUCT_AT_POSITION, 0);
    operand->varState &= ~QV_VSTATE_has_despos;
}

/* An argument that does not convert (reported): the operator's value is
 * the function's result, so that nothing more is reported about it. */
static int argument_failed(QVPP *edt, QV_VAR_ATTR *left, int *leftKind, const QV_VAR_ATTR *result,
                           SAVED_CODE *saved)
{
    (void)edt;
    *left = *result;
    cv_drop_reference(left);
    left->varState &= 0x8201300u;     /* the state bits a call's value keeps */
    left->varParapos = 0;
    left->exp_type = QV_EXPIS_val;
    if (leftKind)
        *leftKind = QV_EXPIS_val;
    free_code(saved);
    return 1;
}

int resolve_overloaded_operator(QVPP *edt, int *frame, QV_BUFFER *code, int nameId,
                                int leftStart, int rightStart, QV_VAR_ATTR *left, int *leftKind,
                                QV_VAR_ATTR *right, int rightKind, int targetRecord,
                                const unsigned char *resultCode, int resultLenOrVar)
{
    if (!left || nameId <= 0 || leftStart < 0 || leftStart > code->cnt)
        return 0;
    if (rightStart < leftStart || rightStart > code->cnt)
        rightStart = code->cnt;
    int number = get_operator_number(edt, nameId);
    if (number <= 0)
        return 0;
    QV_VAR_ATTR rightValue;
    if (number == QV_OPERATOR_force) {
        rightStart = code->cnt;
    } else if (right && cv_array_value(right)) {
        make_subarray_type(edt, right, right->varArypos, &rightValue, 0);
        rightValue.exp_type = QV_EXPIS_val;
        right = &rightValue;
        rightKind = QV_EXPIS_val;
    } else if (right && cv_function(right) && !(right->varState & QV_VSTATE_lamb_func) &&
               cv_record_ok(edt, right->varParapos) && IS_PARA_STATE(edt, right->varParapos, QV_VSTATE_function)) {
        /* A named function: its value lost the result's pointer levels and
         * reference, which a function-pointer parameter compares; its
         * record still has them, as a call argument sees them. */
        VAR_HEAD *h = QV_var_head(edt, right->varParapos);
        rightValue = *right;
        rightValue.varType = h->type;
        rightValue.varBaseType = h->baseType;
        rightValue.varStars = h->stars;
        rightValue.varConst = h->constStars;
        rightValue.varStructpos = h->structPos;
        rightValue.varState = (right->varState & ~(QV_VSTATE_refvar | QV_VSTATE_2refvar)) |
                              (h->state & (QV_VSTATE_refvar | QV_VSTATE_2refvar));
        right = &rightValue;
    }
    int leftTaken = 0;
    int errors = edt->lineErr;
    int ambiguous = 0;
    int f = choose_operator(edt, nameId, number, left, right, targetRecord, &leftTaken, &ambiguous);
    if (!cv_record_ok(edt, f)) {
        if (edt->lineErr == errors || number == QV_OPERATOR_force)
            return 0;
        /* Reported as ambiguous: the value is one candidate's result (an
         * int when none is known), so that nothing more is reported. */
        code->cnt = leftStart;
        if (cv_record_ok(edt, ambiguous)) {
            QV_VAR_ATTR result;
            QV_compile_parapos_to_pattr(edt, ambiguous, &result);
            result.varType = result.varStars > 0 ? QV_VAR_address : result.varBaseType;
            SAVED_CODE none;
            none.bytes = none.local;
            return argument_failed(edt, left, leftKind, &result, &none);
        }
        emit_op_int(edt, code, QV_CODE_ipush, 0);
        memset(left, 0, sizeof *left);
        left->varType = left->varBaseType = QV_VAR_int;
        left->varBaseSize = 4;
        left->exp_type = QV_EXPIS_val;
        if (leftKind)
            *leftKind = QV_EXPIS_val;
        return 1;
    }

    if (number != QV_OPERATOR_force && right && (right->exState & QV_exSTA_arg_func) &&
        cv_room(edt, code, 16))
        cv_put_op_int(code, QV_CODE_funcpush, QV_compile_get_defpos(edt, right->varParapos));
    QV_VAR_ATTR result;
    QV_compile_parapos_to_pattr(edt, f, &result);
    result.varType = result.varStars > 0 ? QV_VAR_address : result.varBaseType;
    take_member_result(edt, &result, f);
    int structSize = 0;
    if (cv_class_value(&result) && !cv_memberptr(&result))
        structSize = get_class_size(edt, result.varStructpos);

    SAVED_CODE saved;
    if (!save_code(edt, code, leftStart, &saved, LOC_OPERATOR_CODE))
        return 0;
    const unsigned char *leftCode = saved.bytes;
    int leftLen = rightStart - leftStart;
    const unsigned char *rightCode = saved.bytes + leftLen;
    int rightLen = saved.len - leftLen;
    int argBytes = 0;
    int lk = leftKind ? *leftKind : left->exp_type;

    /* argbin opens every call, a conversion function's too: it is where
     * the translator saves the values in its registers (a conversion
     * between two calls would lose the first one's result otherwise). */
    if (cv_room(edt, code, 8))
        cv_put_op(code, QV_CODE_argbin);
    if (number != QV_OPERATOR_force) {
        int index = leftTaken ? 1 : 0;
        if (right) {
            int p = parameter_at(edt, f, index);
            register_operand_temporary(edt, right, p);
            QV_VAR_ATTR pa;
            if (p) {
                QV_compile_parapos_to_pattr(edt, p, &pa);
                int rk = rightKind;
                right->exp_type = (unsigned char)rk;
                if (convert_argument(edt, frame, code, p, right, &rk, rightCode, rightLen, 0,
                                     index + 1)) {
                    return argument_failed(edt, left, leftKind, &result, &saved);
                }
                argBytes += type_size_align(edt, &pa, 1, NULL);
            } else {
                append_code(edt, code, rightCode, rightLen);
            }
            if (cv_room(edt, code, 8))
                cv_put_op_byte(code, QV_CODE_argvar, index & 0xFF);
        }
        if (leftTaken) {
            int p = parameter_at(edt, f, 0);
            register_operand_temporary(edt, left, p);
            if (p) {
                QV_VAR_ATTR pa;
                QV_compile_parapos_to_pattr(edt, p, &pa);
                left->exp_type = (unsigned char)lk;
                if (convert_argument(edt, frame, code, p, left, &lk, leftCode, leftLen, 0, 1)) {
                    return argument_failed(edt, left, leftKind, &result, &saved);
                }
                argBytes += type_size_align(edt, &pa, 1, NULL);
            }
            if (cv_room(edt, code, 8))
                cv_put_op_byte(code, QV_CODE_argvar, 0);
        }
    }
    int slot = 0;
    if (structSize > 0) {
        argBytes += 4;
        if (resultCode != NULL && resultLenOrVar > 0) {
            append_code(edt, code, resultCode, resultLenOrVar);
        } else {
            slot = resultLenOrVar > 0 ? resultLenOrVar : alloc_local_temp(edt, frame, structSize);
            emit_var_address(edt, code, slot);
            if (QV_is_value_arg((unsigned int)slot) && cv_room(edt, code, 8))
                cv_put_op(code, QV_CODE_iload);
        }
        if (cv_room(edt, code, 8))
            cv_put_op_byte(code, QV_CODE_argvar, 0);
    }
    if (!leftTaken) {
        register_operand_temporary(edt, left, 0);
        append_code(edt, code, leftCode, leftLen);
        if (cv_room(edt, code, 8))
            cv_put_op(code, QV_CODE_popecx);
        int holder = QV_Get_STRUCT_parent(edt, f);
        int lclass = left->varStructpos;
        if (holder > 0 && lclass > 0 && holder != lclass)
            emit_addecx(edt, code, get_base_offset(edt, lclass, holder, 0, NULL));
        pass_this_argument(edt, f, code);
        if (takes_this_on_stack(edt, f))
            argBytes += 4;
    }
    *left = result;
    SET_PARA_STATE(edt, f, QV_VSTATE_referenced);
    int kind = emit_call(edt, code, argBytes, -1, 0, 0, left, f, structSize);
    edt->has_no_effect = 0;         /* a call is an effect of the expression */
    if (structSize > 0 && slot != 0) {
        left->destroyVpos = slot;
        /* A temporary whose destructor is due at the end of the full
         * expression, as a call's class result is. */
        if (number != QV_OPERATOR_force && !edt->nowr_warn)
            left->varState |= QV_VSTATE_has_despos;
    }
    /* A class result stays the address of its slot (QV_EXPIS_addr), as the
     * result of every call returning a class does. */
    left->bakState = left->varState;
    left->varParapos = 0;
    if (cv_ref(left)) {
        cv_drop_reference(left);
        kind = QV_EXPIS_addr;
    }
    left->exp_type = (unsigned char)kind;
    if (leftKind)
        *leftKind = kind;
    free_code(&saved);
    return 1;
}

/* The constructor of cls that a cast to cls may use on the value: explicit
 * ones take part. */
static int cast_constructor(QVPP *edt, int cls, QV_VAR_ATTR *value)
{
    int c = complete_class_type(edt, cls);
    int chain = find_class_member(edt, &c, QV_KEYW_CONSTRUCTOR, 0, 1);
    if (!cv_record_ok(edt, chain) || !IS_PARA_STATE(edt, chain, QV_VSTATE_function))
        return 0;
    unsigned char savedExplicit = edt->explicit_flag;
    int nowr = edt->nowr_warn, errors = edt->lineErr, cost = 0;
    edt->explicit_flag = 0;
    edt->nowr_warn = 2;
    int f = resolve_overload(edt, NULL, value, 1, chain, 0, OVL_MODE_SILENT, &cost, NULL, NULL,
                             NULL, 0);
    edt->explicit_flag = savedExplicit;
    edt->nowr_warn = nowr;
    edt->lineErr = errors;
    return f;
}

int construct_class_temporary(QVPP *edt, int *frame, QV_BUFFER *code, int valueStart, int cls,
                              QV_VAR_ATTR *value, int *valueKind, int forCast)
{
    return construct_class_temporary_in(edt, frame, code, valueStart, cls, value, valueKind, forCast, 0);
}

int construct_class_temporary_in(QVPP *edt, int *frame, QV_BUFFER *code, int valueStart, int cls,
                                 QV_VAR_ATTR *value, int *valueKind, int forCast, int slot)
{
    int ctor = forCast ? cast_constructor(edt, cls, value) : find_converting_constructor(edt, cls, value);
    if (!cv_record_ok(edt, ctor) || ctor == edt->compiling_funcParapos)
        return 0;
    int p = parameter_at(edt, ctor, 0);
    int size = get_class_size(edt, cls);
    if (!p || size <= 0 || valueStart < 0 || valueStart > code->cnt)
        return 0;
    SAVED_CODE saved;
    if (!save_code(edt, code, valueStart, &saved, LOC_BINARY_CODE))
        return 0;
    if (cv_room(edt, code, 8))
        cv_put_op(code, QV_CODE_argbin);
    QV_VAR_ATTR pa;
    QV_compile_parapos_to_pattr(edt, p, &pa);
    int k = valueKind ? *valueKind : value->exp_type;
    value->exp_type = (unsigned char)k;
    int failed = convert_argument(edt, frame, code, p, value, &k, saved.bytes, saved.len, 0, 1);
    free_code(&saved);
    int argBytes = type_size_align(edt, &pa, 1, NULL);
    if (cv_room(edt, code, 8))
        cv_put_op_byte(code, QV_CODE_argvar, 0);
    if (slot == 0)
        slot = alloc_local_temp(edt, frame, size);
    emit_var_address(edt, code, slot);
    if (cv_room(edt, code, 8))
        cv_put_op(code, QV_CODE_popecx);
    pass_this_argument(edt, ctor, code);
    if (takes_this_on_stack(edt, ctor))
        argBytes += 4;
    SET_PARA_STATE(edt, ctor, QV_VSTATE_referenced);
    emit_call(edt, code, argBytes, -1, 0, 0, NULL, ctor, 0);
    unsigned char kind = QV_var_head(edt, cls)->baseType;
    memset(value, 0, sizeof *value);
    value->varType = value->varBaseType = cv_is_class_kind(kind) ? kind : (unsigned char)QV_VAR_struct;
    value->varStructpos = cls;
    value->varBaseSize = size;
    value->destroyVpos = slot;
    if (!edt->nowr_warn && !failed)
        value->varState |= QV_VSTATE_has_despos;
    emit_var_address(edt, code, slot);
    value->exp_type = QV_EXPIS_addr;
    if (valueKind)
        *valueKind = QV_EXPIS_addr;
    return 1;
}

int converts_by_constructor(QVPP *edt, const QV_VAR_ATTR *target, QV_VAR_ATTR *value)
{
    if (!cv_class_value(target) || cv_funcptr(value) || cv_function(value))
        return 0;
    QV_VAR_ATTR t = *target;
    return !(cv_class_based(value) &&
             (value->varStructpos == t.varStructpos ||
              has_base_path(edt, value->varStructpos, t.varStructpos, NULL) ||
              (cv_class_value(value) && find_conversion_function(edt, value, &t, NULL))));
}

int converts_to_class_by_function(QVPP *edt, const QV_VAR_ATTR *value, const QV_VAR_ATTR *target)
{
    QV_VAR_ATTR t = *target;
    cv_drop_reference(&t);
    if (!class_operand(value) || !cv_class_value(&t) || !cv_record_ok(edt, t.varStructpos) ||
        !cv_record_ok(edt, value->varStructpos))
        return 0;
    int vc = value->varStructpos, tc = t.varStructpos;
    return !(vc == tc || canonical_class(edt, vc) == canonical_class(edt, tc) ||
             has_base_path(edt, vc, tc, NULL)) &&
           converts_to_class(edt, value, &t);
}

int convert_to_class_by_function(QVPP *edt, int *frame, QV_BUFFER *code, int valueStart,
                                 QV_VAR_ATTR *value, int *valueKind, const QV_VAR_ATTR *target,
                                 int temporary)
{
    if (!converts_to_class_by_function(edt, value, target))
        return 0;
    QV_VAR_ATTR t = *target;
    cv_drop_reference(&t);
    int tc = t.varStructpos;
    int k = valueKind ? *valueKind : value->exp_type;
    if (k != QV_EXPIS_addr && !cv_ref(value))
        return 0;
    if (!resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                     valueStart, code->cnt, value, &k, NULL, 0, tc, NULL, 0))
        return 0;
    if (temporary && value->destroyVpos != 0 && class_operand(value)) {
        int c = value->varStructpos;
        if (find_class_member(edt, &c, QV_KEYW_DESTRUCTOR, 1, 1) > 0)
            add_destructor_call(edt, value->varStructpos, &edt->localDestructormem, value->destroyVpos,
                                0, DESTRUCT_AT_POSITION, 0);
    }
    value->exp_type = (unsigned char)k;
    if (valueKind)
        *valueKind = k;
    return 1;
}

int construct_reference_temporary(QVPP *edt, int *frame, QV_BUFFER *code, int valueStart,
                                  const QV_VAR_ATTR *param, QV_VAR_ATTR *value, int *valueKind)
{
    QV_VAR_ATTR referred = *param;
    cv_drop_reference(&referred);
    if (!cv_ref(param) || !converts_by_constructor(edt, &referred, value) ||
        !construct_class_temporary(edt, frame, code, valueStart, referred.varStructpos, value,
                                   valueKind, 0))
        return 0;
    if (value->varState & QV_VSTATE_has_despos) {
        add_destructor_call(edt, value->varStructpos, &edt->localDestructormem, value->destroyVpos, 0,
                            DESTRUCT_AT_POSITION, 0);
        value->varState &= ~QV_VSTATE_has_despos;
    }
    return 1;
}

int overload_binary_operator(QVPP *edt, int *frame, QV_BUFFER *code, int pendingLoad,
                             int nameId, int leftStart, int rightStart, QV_VAR_ATTR *left,
                             int *leftKind, QV_VAR_ATTR *right, int *rightKind, int jumpMark,
                             int oneCount)
{
    (void)pendingLoad;
    (void)oneCount;
    if (!left || !right)
        return 0;
    if (jumpMark == -1) {
        /* Class temporaries still marked for destruction get their
         * destructor queued before the operands become arguments. */
        QV_VAR_ATTR *ops[2] = { left, right };
        for (int i = 0; i < 2; i++) {
            if (class_operand(ops[i]) && (ops[i]->varState & QV_VSTATE_signed)) {
                add_destructor_call(edt, ops[i]->varStructpos, &edt->localDestructormem,
                                    ops[i]->destroyVpos, ops[i]->varParapos,
                                    ops[i]->varParapos ? 0 : DESTRUCT_AT_POSITION, 0);
                ops[i]->varState &= ~QV_VSTATE_signed;
            }
        }
    }
    int lk = leftKind ? *leftKind : left->exp_type;
    int rk = rightKind ? *rightKind : right->exp_type;
    /* A constant left operand without code of its own gets its push, so
     * that it can be an argument. */
    int pushed = 0;
    if (jumpMark >= 0 && lk == QV_EXPIS_const && rightStart == leftStart &&
        !(rk == QV_EXPIS_const && !cv_enum_value(right)))
        pushed = insert_constant_push(edt, code, left, leftStart, &rightStart);
    if (resolve_overloaded_operator(edt, frame, code, nameId, leftStart, rightStart, left, &lk,
                                    right, rk, 0, NULL, 0)) {
        if (leftKind)
            *leftKind = lk;
        return 1;
    }
    if (pushed)
        remove_constant_push(edt, code, left, leftStart, &rightStart);
    int number = get_operator_number(edt, nameId);
    if (number == QV_OPERATOR_two_and || number == QV_OPERATOR_two_or)
        return 0;
    /* No operator function: the left operand's conversion function, with
     * the right operand's code set aside and put back after it (the caller
     * finds the left operand's new end from the right one's length, which
     * does not change here). */
    if (jumpMark != -2 && class_operand(left) && !cv_memberptr(right)) {
        SAVED_CODE r;
        if (!save_code(edt, code, rightStart, &r, LOC_BINARY_CODE))
            return 0;
        /* Towards the right operand's type unless that is a class too. */
        QV_VAR_ATTR *towards = class_operand(right) ? NULL : right;
        if (resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                        leftStart, code->cnt, left, &lk, towards, rk, 0, NULL, 0) &&
            lk == QV_EXPIS_addr && !class_operand(left)) {
            load_lvalue(edt, left, code);
            lk = QV_EXPIS_val;
        }
        left->exp_type = (unsigned char)lk;
        append_code(edt, code, r.bytes, r.len);
        free_code(&r);
        if (leftKind)
            *leftKind = lk;
        /* A class right operand is converted by a second call, once the
         * caller knows where the left operand now ends. */
        return 0;
    }
    int sameFamily = class_operand(left) && class_operand(right) &&
                     (left->varStructpos == right->varStructpos ||
                      has_base_path(edt, right->varStructpos, left->varStructpos, NULL));
    if (jumpMark == -2 && number == QV_OPERATOR_equ && class_operand(left) && !sameFamily &&
        !cv_memberptr(right) &&
        construct_class_temporary(edt, frame, code, rightStart, left->varStructpos, right, &rk, 0)) {
        /* Construct, then assign: the temporary is the right operand of
         * the built-in assignment. */
        if (rightKind)
            *rightKind = rk;
        return 0;
    }
    /* The right operand's conversion function (its code is last, so the
     * left operand's code stays where it is). */
    int assignment = jumpMark == -2 && number == QV_OPERATOR_equ;
    if (!class_operand(right) || (cv_memberptr(left) && !assignment))
        return 0;
    if (sameFamily)
        return 0;
    if (left->varType == QV_VAR_address && !assignment)
        return 0;
    QV_VAR_ATTR target = *left;
    cv_drop_reference(&target);
    if (resolve_overloaded_operator(edt, frame, code, QV_operator_name(edt, QV_OPERATOR_force),
                                    rightStart, code->cnt, right, &rk, &target, lk, 0, NULL, 0)) {
        if (rk == QV_EXPIS_addr && !class_operand(right)) {
            load_lvalue(edt, right, code);
            rk = QV_EXPIS_val;
        }
        right->exp_type = (unsigned char)rk;
        if (rightKind)
            *rightKind = rk;
    }
    return 0;
}
