/* argument_cost.cpp - the price of passing one argument to one parameter,
 * and whether a candidate's parameter list takes an argument list.
 *
 * Prices are small integers added to a running cost: 0 for an exact match,
 * a few points for a reference binding, a qualifier or an arithmetic
 * conversion, 12 or more for a change of kind, a user-defined conversion or
 * a converting constructor. A candidate that cannot take an argument is not
 * viable and gets no cost at all. The argument's attribute may be changed
 * while it is priced (a reference taken as its referred type and so on);
 * the fields that are changed are put back before returning.
 */
#include <string.h>
#include "compiler/expr/pending.h"
#include "compiler/expr/calls.h"
#include "compiler/expr/convert.h"
#include "compiler/expr/conv_util.h"
#include "compiler/class/class.h"
#include "compiler/driver/diagnostics.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/lookup.h"
#include "compiler/decl/lifetime.h"

/* Reason given for an argument that is neither an l-value nor bindable. */
#define OVL_REASON_NOT_LVALUE   2020
#define OVL_REASON_NONE         1


static int arith_kind(int kind) { return kind <= QV_VAR_float; }

/* The one-level reference of a (stars 1 with a reference bit) becomes the
 * referred type. */
static void take_referred(QV_VAR_ATTR *a)
{
    if (cv_ref(a) && a->varStars > 0)
        a->varStars--;
    a->varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
    if (a->varStars == 0 && a->varType == QV_VAR_address)
        a->varType = a->varBaseType;
}

/* The price of an arithmetic conversion to P's kind. */
static int arithmetic_price(const QV_VAR_ATTR *P, const QV_VAR_ATTR *A)
{
    int pk = P->varType, ak = A->varType;
    int enumA = cv_enum_value(A);
    int unsignedEnum = enumA && cv_is_unsigned(A->varBaseType);
    switch (pk) {
    case QV_VAR_int:
        return unsignedEnum || (!enumA && ak > QV_VAR_int) ? 2 : 1;
    case QV_VAR_uint:
        return unsignedEnum ? 1 : 2;
    case QV_VAR_int64:
        return ak == QV_VAR_uint64 ? 2 : 4;
    case QV_VAR_uint64:
        return ak == QV_VAR_int64 ? 2 : 4;
    case QV_VAR_double:
        return ak == QV_VAR_float ? 2 : 4;
    default:
        return 2;
    }
}

static int arithmetic_pair(const QV_VAR_ATTR *P, const QV_VAR_ATTR *A)
{
    return !cv_enum_value(P) && !cv_nullptr(A) && P->varStars == 0 && A->varStars == 0 &&
           !cv_ref(P) && arith_kind(P->varType) && arith_kind(A->varType) &&
           !cv_function(A) && !cv_funcptr(A) && !cv_funcptr(P);
}

/* Derivation levels from class derived to class base, 0 when unrelated. */
static int derivation_levels(QVPP *edt, int derived, int base)
{
    int len = 0;
    if (derived <= 0 || base <= 0 || derived == base)
        return 0;
    return has_base_path(edt, derived, base, &len) ? (len > 0 ? len : 1) : 0;
}

/* A user-defined way from a class value A to P: a conversion function of
 * A's class, or a converting constructor of P's class. Its price, or -1. */
static int user_conversion_price(QVPP *edt, QV_VAR_ATTR *P, QV_VAR_ATTR *A, int funcRecord,
                                 int userConversionOff)
{
    if (cv_class_value(A) && !(A->exState & QV_exSTA_oper_class)) {
        QV_VAR_ATTR target = *P, result;
        memset(&result, 0, sizeof result);
        if (cv_ref(&target))
            take_referred(&target);
        int nowr = edt->nowr_warn;
        edt->nowr_warn = 2;
        int fn = find_conversion_function(edt, A, &target, &result);
        edt->nowr_warn = nowr;
        if (fn) {
            int fits = (cv_bool(&target) && cv_pointer(&result)) ||
                       (arith_kind(target.varType) && !cv_nullptr(&target) && target.varStars == 0 &&
                        arith_kind(result.varType) && result.varStars == 0) ||
                       check_parameter_conversion(edt, &target, &result, QV_PARAM_SILENT, NULL) == 0;
            if (fits)
                return 3 + 4 * derivation_levels(edt, result.varStructpos, target.varStructpos);
        }
    }
    QV_VAR_ATTR plain = *P;
    if (cv_ref(&plain))
        take_referred(&plain);
    if (!cv_class_value(&plain) || plain.varStructpos <= 0)
        return -1;
    if (userConversionOff && !cv_class_value(A))
        return -1;
    int cls = edt->argproc_flag ? plain.varStructpos : complete_class_type(edt, plain.varStructpos);
    /* A constructor's parameter of its own class takes no user-defined
     * conversion (that would need the constructor being chosen). */
    if (cv_record_ok(edt, funcRecord) &&
        (IS_PARA_STATE(edt, funcRecord, QV_VSTATE_constructor) ||
         QV_PARA_NAME(edt, funcRecord) == QV_KEYW_CONSTRUCTOR) &&
        (QV_Get_STRUCT_parent(edt, funcRecord) == plain.varStructpos ||
         complete_class_type(edt, QV_Get_STRUCT_parent(edt, funcRecord)) == cls))
        return -1;
    int ctor = find_converting_constructor(edt, cls, A);
    if (!cv_record_ok(edt, ctor) || EXDATlen(edt, ctor) < VAR_BLANK_HEAD)
        return -1;
    QV_VAR_ATTR first;
    QV_compile_parapos_to_pattr(edt, ctor + VAR_HEAD_SIZE, &first);
    if (check_parameter_conversion(edt, &first, A, QV_PARAM_CTOR_SILENT, NULL) != 0 &&
        !arithmetic_pair(&first, A))
        return -1;
    int price = 12;
    if (cv_class_value(A) && A->varStructpos != first.varStructpos)
        price += 12;
    return price;
}

/* The data members of an aggregate whose members are all scalars or
 * pointers (so that a list holds one element per member at most), -1 for
 * any other class. */
static int scalar_member_count(QVPP *edt, int cls)
{
    if (!cv_record_ok(edt, cls) || !class_list_fills_members(edt, cls))
        return -1;
    int first = cls + VAR_HEAD_SIZE, stop = first + EXDATlen(edt, cls), n = 0;
    if (stop > edt->qv_stable_cnt)
        return -1;
    for (int m = first; m + VAR_BLANK_HEAD <= stop;) {
        VAR_HEAD *h = QV_var_head(edt, m);
        int len = THIS_ITEM_LEN(edt, m);
        if (len < VAR_BLANK_HEAD || h->type == QV_VAR_classbase)
            return -1;
        int function = (h->state & QV_VSTATE_function) && h->type != QV_VAR_typedef;
        if (!(h->state & QV_VSTATE_static) && h->type < QV_VAR_enum && !function) {
            if (h->type == QV_VAR_array || (h->stars == 0 && h->baseType >= QV_VAR_struct &&
                                            h->baseType <= QV_VAR_class))
                return -1;
            n++;
        }
        m += len;
    }
    return n;
}

int argument_cost(QVPP *edt, int paramRecord, QV_VAR_ATTR *arg, int *cost, int funcRecord,
                  int userConversionOff)
{
    if (!cv_record_ok(edt, paramRecord) || arg == NULL)
        return OVL_REASON_NONE;
    QV_VAR_ATTR P;
    QV_compile_parapos_to_pattr(edt, paramRecord, &P);
    if (cv_class_based(&P) && P.varStructpos > 0)
        P.varStructpos = complete_class_type(edt, P.varStructpos);
    QV_VAR_ATTR saved = *arg;
    QV_VAR_ATTR *A = arg;
    int price = 0;
    int reason = 0;

    if (A->varType == QV_VAR_block) {
        /* A braced list: only a class or arithmetic parameter takes one. */
        QV_VAR_ATTR plain = P;
        if (cv_ref(&plain)) {
            take_referred(&plain);
            if (cv_lref(&P))
                price += 10;
        }
        /* a scalar or a pointer takes one element at most (arr_num: the
         * elements) */
        reason = cv_class_value(&plain) ||
                         ((plain.varStars > 0 || arith_kind(plain.varType)) && A->arr_num <= 1)
                     ? 0 : OVL_REASON_NONE;
        /* an initializer_list object or a scalar is made from the list
         * itself, another class by a user-defined conversion */
        if (reason == 0 && cv_class_value(&plain) && !is_initializer_list_class(edt, plain.varStructpos)) {
            price += 12;
            /* more elements than an aggregate of scalars has members */
            int members = scalar_member_count(edt, plain.varStructpos);
            if (members >= 0 && A->arr_num > members)
                reason = OVL_REASON_NONE;
        }
        goto done;
    }

    {
        int k = A->constStr && !(A->exState & QV_exSTA_has_force) ? 1
                : A->varStars > 0 ? (A->varConst != 0) : 0;
        int pConst = P.varConst != 0;
        int lvalue = cv_lvalue(A->exp_type);
        if (!cv_function(&P) && !cv_function(A)) {
            if (cv_rref(&P)) {
                if (!lvalue) {
                    if ((!pConst && k) || (pConst && !k))
                        price += 1;
                    take_referred(&P);
                } else if (cv_ref(A)) {
                    price += 10;
                } else {
                    price += 8;
                    if (!(P.varState & QV_VSTATE_tempmac))
                        price += 4 + (A->varParapos > 0 ? 10 : 0);
                    A->varState |= QV_VSTATE_refvar;
                    A->varStars++;
                }
            } else if (cv_lref(&P)) {
                if (pConst != k)
                    price += 4;
                if (cv_rref(A) && A->varParapos > 0)
                    price += 12;
                if (pConst) {
                    if (!k)
                        price += 1;
                    if (!cv_lref(A))
                        take_referred(&P);
                } else if (!k) {
                    if (!lvalue && !cv_ref(A) && !cv_funcptr(A)) {
                        reason = OVL_REASON_NOT_LVALUE;
                        goto done;
                    }
                    if (A->exState & QV_exSTA_has_force)
                        price += 8;
                    if (!cv_ref(A)) {
                        if (cv_array_value(A))
                            price += 8;
                        price += 2;
                        A->varState |= QV_VSTATE_refvar;
                        A->varStars++;
                        if (A->varType != QV_VAR_address && A->varType != QV_VAR_array)
                            A->varType = QV_VAR_address;
                    }
                } else if (!cv_lref(A)) {
                    take_referred(&P);
                }
            } else if (cv_ref(A)) {
                take_referred(A);
            } else if (P.varStars != A->varStars && !cv_array_value(A)) {
                price += 8;
            }
        }

        /* A reference on one side only is compared by its referred type. */
        if (cv_ref(&P) && !cv_ref(A))
            take_referred(&P);
        else if (cv_ref(A) && !cv_ref(&P))
            take_referred(A);

        if (cv_bool(&P) != cv_bool(A))
            price += 8;
        else if (cv_wchar(&P) != cv_wchar(A))
            price += 8;

        int r = check_parameter_conversion(edt, &P, A, QV_PARAM_SILENT, NULL);
        int converts = r == 0 || r == QV_PARAM_DIFFERS || r == QV_PARAM_CONST_ONLY;
        /* A lambda for a parameter of its own type (a template's F): exact.
         * For a plain function pointer it goes through its conversion
         * function: a user-defined conversion. */
        int lambda = cv_function(A) && (A->varState & QV_VSTATE_lamb_func) && cv_funcptr(&P);
        if (lambda && r == 0 && cv_record_ok(edt, P.varFuncpos) &&
            IS_PARA_STATE(edt, P.varFuncpos, QV_VSTATE_lamb_func))
            goto done;
        if (lambda && r == 0)
            price += 12;
        /* so does an object of such a lambda */
        else if (r == 0 && cv_funcptr(A) && cv_funcptr(&P) && A->varFuncpos != P.varFuncpos &&
                 plain_lambda_pointer_type(edt, A->varFuncpos) == P.varFuncpos)
            price += 12;
        if (arithmetic_pair(&P, A) && (A->varType != P.varType || cv_enum_value(A))) {
            price += arithmetic_price(&P, A);
        } else if (!converts) {
            if (cv_function(&P) || cv_function(A)) {
                reason = r;
                goto done;
            }
            int user = user_conversion_price(edt, &P, A, funcRecord, userConversionOff);
            if (user >= 0) {
                price += user;
            } else if (cv_enum_value(&P)) {
                if (!cv_enum_value(A) || A->varStructpos != P.varStructpos) {
                    reason = r;
                    goto done;
                }
            } else if (!arithmetic_pair(&P, A)) {
                reason = r;
                goto done;
            }
        }

        /* Prices every viable argument pays for what still differs. */
        /* A bool promotes to int: its kind is int against any other type. */
        int aKind = cv_array_value(A) ? A->varBaseType : A->varType;
        int aBase = A->varBaseType;
        if (cv_bool(A) && !cv_bool(&P) && A->varStars == 0)
            aKind = aBase = QV_VAR_int;
        if ((P.varState ^ A->varState) & QV_VSTATE_volatile)
            price += 2;
        if (aKind != P.varType && !(cv_is_class_kind(aKind) && cv_is_class_kind(P.varType)))
            price += aKind < QV_VAR_double || P.varType < QV_VAR_double ? 4 : 2;
        if ((P.varState ^ A->varState) & (QV_VSTATE_long | QV_VSTATE_signed))
            price += 1;
        else if (cv_bool(&P) != cv_bool(A))
            price += 1;
        else if (cv_wchar(&P) != cv_wchar(A))
            price += 1;
        if (P.varState & QV_VSTATE_tempmac)
            price += 8;
        if ((P.varConst != 0) != k && P.varStars > 0)
            price += 4;
        if (aBase != P.varBaseType && !(cv_class_based(A) && cv_class_based(&P)))
            price += 12;
        if ((P.varState ^ A->varState) & QV_VSTATE_long)
            price += 2;
        if ((P.varState ^ A->varState) & QV_VSTATE_signed)
            price += 2;
        if (cv_class_based(&P) && cv_class_based(A))
            price += 4 * derivation_levels(edt, A->varStructpos, P.varStructpos);
    }

done:
    arg->varType = saved.varType;
    arg->varState = saved.varState;
    arg->varStars = saved.varStars;
    arg->varStructpos = saved.varStructpos;
    if (reason == 0 && cost)
        *cost += price;
    return reason;
}

/* ------------------------------------------------------------------------
 * Parameter lists
 */
static int skipped_parameter(QVPP *edt, int rec)
{
    return QV_var_head(edt, rec)->type > QV_VAR_enum && !IS_PARA_STATE(edt, rec, QV_VSTATE_npack);
}

/* The parameter records of funcRecord (packs included) into params; their
 * count, at most max. */
static int list_parameters(QVPP *edt, int funcRecord, int *params, int max)
{
    int n = 0;
    int first = funcRecord + VAR_HEAD_SIZE;
    int end = first + EXDATlen(edt, funcRecord);
    if (EXDATlen(edt, funcRecord) <= 0 || end > edt->qv_stable_cnt)
        return 0;
    for (int p = first; p + VAR_BLANK_HEAD <= end && n < max; p += THIS_ITEM_LEN(edt, p)) {
        if (EXDATlen(edt, p) < 0 || p + THIS_ITEM_LEN(edt, p) > end)
            break;
        if (!skipped_parameter(edt, p))
            params[n++] = p;
    }
    return n;
}

/* ------------------------------------------------------------------------
 * Quick refusal of operator candidates
 *
 * A non-member operator chain holds one function per class in many
 * programs, and every use of the operator ranks the whole chain. A class
 * operand that the candidate's class parameter cannot take by any way the
 * full price knows is refused before the price is computed: the classes
 * differ and neither derives from the other's, the operand's class and its
 * bases have no conversion function, and no constructor of the parameter's
 * class has a first parameter that takes the operand's class. Anything the
 * test cannot read plainly keeps the candidate.
 */

/* The definition record behind a class position (as the conversion checks
 * canonicalise it). */
static int class_definition(QVPP *edt, int cls)
{
    if (!cv_record_ok(edt, cls))
        return cls;
    int first = QV_VAR_FIELD(edt, cls, VAR_STRUCTpos, int);
    if (!cv_record_ok(edt, first))
        return cls;
    int second = QV_VAR_FIELD(edt, first, VAR_STRUCTpos, int);
    return cv_record_ok(edt, second) ? second : cls;
}

/* Class a may be passed where class b is wanted without a user conversion. */
static int classes_related(QVPP *edt, int a, int b)
{
    int ca = class_definition(edt, a), cb = class_definition(edt, b);
    return a == b || ca == cb || has_base_path(edt, a, b, NULL) ||
           (ca != a || cb != b ? has_base_path(edt, ca, cb, NULL) : 0);
}

/* The class or one of its bases declares a conversion function. */
static int has_conversion_functions(QVPP *edt, int cls, int depth)
{
    if (!cv_record_ok(edt, cls) || depth > 16)
        return depth > 16;
    int c = cls;
    if (find_class_member(edt, &c, QV_operator_name(edt, QV_OPERATOR_force), 0, 1))
        return 1;
    int first = cls + VAR_HEAD_SIZE, end = first + EXDATlen(edt, cls);
    if (EXDATlen(edt, cls) <= 0 || end > edt->qv_stable_cnt)
        return 0;
    for (int p = first; p + VAR_BLANK_HEAD <= end; p += THIS_ITEM_LEN(edt, p)) {
        if (EXDATlen(edt, p) < 0 || p + THIS_ITEM_LEN(edt, p) > end ||
            QV_var_head(edt, p)->type != QV_VAR_classbase)
            break;
        int base = QV_var_head(edt, p)->structPos;
        if (base != cls && has_conversion_functions(edt, base, depth + 1))
            return 1;
    }
    return 0;
}

/* has_conversion_functions for the operand's class, remembered while no
 * record is added (a chain's candidates are refused one after the other). */
static int operand_converts(QVPP *edt, int cls)
{
    static QVPP *lastEdt;
    static int lastClass, lastCount, lastResult;
    if (lastEdt != edt || lastClass != cls || lastCount != edt->qv_stable_cnt) {
        int r = has_conversion_functions(edt, cls, 0);
        int d = class_definition(edt, cls);
        if (!r && d != cls)
            r = has_conversion_functions(edt, d, 0);
        lastEdt = edt;
        lastClass = cls;
        lastCount = edt->qv_stable_cnt;
        lastResult = r;
    }
    return lastResult;
}

/* Some constructor of class cls may take a value of class operandClass.
 * With operandClass 0 the answer is for every class operand that is not
 * related to cls: a first parameter of cls's own class counts as not
 * taking it. */
static int constructor_may_take(QVPP *edt, int cls, int operandClass)
{
    int c = cls;
    int chain = find_class_member(edt, &c, QV_KEYW_CONSTRUCTOR, 0, 1);
    if (!chain)
        return 0;
    int guard = 0;
    for (int f = chain; guard < 256; guard++) {
        if (!cv_record_ok(edt, f) || !IS_PARA_STATE(edt, f, QV_VSTATE_function) ||
            QV_var_head(edt, f)->type == QV_VAR_template || QV_var_head(edt, f)->type == QV_VAR_using)
            return 1;
        if (IS_PARA_STATE(edt, f, QV_VSTATE_moreargs))
            return 1;
        if (EXDATlen(edt, f) >= VAR_BLANK_HEAD) {
            int p = f + VAR_HEAD_SIZE;
            if (QV_var_head(edt, p)->type > QV_VAR_enum)
                return 1;
            QV_VAR_ATTR first;
            QV_compile_parapos_to_pattr(edt, p, &first);
            if (cv_ref(&first))
                take_referred(&first);
            if (cv_class_based(&first) &&
                (first.varStars != 0 || first.varStructpos <= 0 ||
                 (operandClass ? classes_related(edt, operandClass, first.varStructpos) ||
                                     IS_PARA_STATE(edt, first.varStructpos, QV_VSTATE_class_from_temp)
                               : first.varStructpos != cls)))
                return 1;
        }
        int next = QV_get_Func_Last_pos(edt, f);
        if (next == f || next <= 0 || next == chain)
            return 0;
        f = next;
    }
    return 1;
}

/* The answer of constructor_may_take for any unrelated class operand of a
 * class whose definition is closed, kept in the class record's spare head
 * byte: 0 not yet known, 1 no constructor takes another class, 2 some may.
 * A record starts with the byte 0, so a position taken again by a new record
 * never sees an old answer, and a closed class gets no constructors. */
enum { CTORS_UNKNOWN = 0, CTORS_TAKE_NO_CLASS = 1, CTORS_MAY_TAKE_CLASS = 2 };

static int constructors_take_other_class(QVPP *edt, int cls)
{
    VAR_HEAD *h = QV_var_head(edt, cls);
    int closed = h->type == QV_VAR_typedef && h->structPos == cls && h->bitPos != 0 &&
                 h->filePos != (unsigned int)QV_CLASS_BEING;
    if (!closed)
        return constructor_may_take(edt, cls, 0);
    if (h->reserved == CTORS_UNKNOWN) {
        int r = constructor_may_take(edt, cls, 0);
        QV_var_head(edt, cls)->reserved = r ? CTORS_MAY_TAKE_CLASS : CTORS_TAKE_NO_CLASS;
    }
    return QV_var_head(edt, cls)->reserved == CTORS_MAY_TAKE_CLASS;
}

/* The parameter cannot take the class operand: the candidate is not viable. */
static int class_operand_refused(QVPP *edt, int paramRecord, const QV_VAR_ATTR *operand)
{
    QV_VAR_ATTR a = *operand;
    if (a.varType == QV_VAR_block)
        return 0;
    if (cv_ref(&a))
        take_referred(&a);
    if (!cv_class_value(&a) || a.varStructpos <= 0 || !cv_record_ok(edt, a.varStructpos))
        return 0;
    if (QV_var_head(edt, paramRecord)->type > QV_VAR_enum)
        return 0;
    QV_VAR_ATTR p;
    QV_compile_parapos_to_pattr(edt, paramRecord, &p);
    if (cv_ref(&p))
        take_referred(&p);
    if (!cv_class_value(&p) || p.varStructpos <= 0 || !cv_record_ok(edt, p.varStructpos) ||
        cv_function(&p) || cv_funcptr(&p))
        return 0;
    int pc = complete_class_type(edt, p.varStructpos);
    if (classes_related(edt, a.varStructpos, pc) ||
        (pc != p.varStructpos && classes_related(edt, a.varStructpos, p.varStructpos)) ||
        IS_PARA_STATE(edt, pc, QV_VSTATE_class_from_temp))
        return 0;
    if (!(a.exState & QV_exSTA_oper_class) && operand_converts(edt, a.varStructpos))
        return 0;
    return (!constructors_take_other_class(edt, pc) || !constructor_may_take(edt, pc, a.varStructpos)) &&
           (class_definition(edt, pc) == pc ||
            !constructor_may_take(edt, class_definition(edt, pc), a.varStructpos));
}

/* One operand of an operator function against its parameter: 0 with the
 * price added to *c, or not viable. The constructor surcharge is off for a
 * parameter of the operand's own class; a user-defined conversion costs 100. */
static int operand_price(QVPP *edt, int funcRecord, int paramRecord, QV_VAR_ATTR *operand, int *c)
{
    QV_VAR_ATTR param;
    QV_compile_parapos_to_pattr(edt, paramRecord, &param);
    int own = cv_class_based(operand) && param.varStructpos == operand->varStructpos;
    if (argument_cost(edt, paramRecord, operand, c, funcRecord, own) == 0)
        return 0;
    if (user_conversion_price(edt, &param, operand, funcRecord, 0) < 0)
        return OVL_REASON_NONE;
    *c += 100;
    return 0;
}

int match_operator_pair(QVPP *edt, int funcRecord, QV_VAR_ATTR *right, int *cost,
                        QV_VAR_ATTR *left)
{
    if (!cv_record_ok(edt, funcRecord) || !IS_PARA_STATE(edt, funcRecord, QV_VSTATE_function) ||
        !left)
        return OVL_REASON_NONE;
    int params[2];
    int n = list_parameters(edt, funcRecord, params, 2);
    if (n < 1 || (right && n < 2) || (!right && n > 1 && QV_get_default_pos(edt, params[1]) == 0))
        return OVL_REASON_NONE;
    /* The left operand of a non-member function is an argument like the
     * right one: its conversion functions take part. */
    QV_VAR_ATTR first = *left;
    first.exState &= ~QV_exSTA_oper_class;
    if (class_operand_refused(edt, params[0], &first) ||
        (right && class_operand_refused(edt, params[1], right)))
        return OVL_REASON_NONE;
    int c = 0;
    if (operand_price(edt, funcRecord, params[0], &first, &c) != 0 ||
        (right && operand_price(edt, funcRecord, params[1], right, &c) != 0))
        return OVL_REASON_NONE;
    if (cost)
        *cost = c;
    return 0;
}

/* An argument that names an overloaded function: the later overloads of
 * its name, each as a value of its own type, until one fits the parameter. */
static int overload_fits(QVPP *edt, int paramRecord, QV_VAR_ATTR *arg, int *cost, int funcRecord)
{
    int rec = arg->varParapos;
    if (!cv_function(arg) || !cv_record_ok(edt, rec) || !IS_PARA_STATE(edt, rec, QV_VSTATE_function))
        return 0;
    int guard = 0;
    for (int next = QV_get_Func_Last_pos(edt, rec); cv_record_ok(edt, next) && next != rec &&
                                                    guard < 100000;
         next = QV_get_Func_Last_pos(edt, next), guard++) {
        if (!IS_PARA_STATE(edt, next, QV_VSTATE_function))
            continue;
        QV_VAR_ATTR other;
        QV_compile_parapos_to_pattr(edt, next, &other);
        other.exp_type = arg->exp_type;
        int c = *cost;
        if (argument_cost(edt, paramRecord, &other, &c, funcRecord, 0) == 0) {
            *cost = c;
            return 1;
        }
    }
    return 0;
}

int match_argument_list(QVPP *edt, int funcRecord, QV_VAR_ATTR *args, int count, int *cost,
                        int *leftTaken, QV_VAR_ATTR *leftOperand)
{
    if (leftTaken)
        *leftTaken = 0;
    if (!cv_record_ok(edt, funcRecord))
        return OVL_REASON_NONE;
    int params[QV_CALL_MAX_ARGS];
    /* An operator needs only the first parameter here. */
    int n = list_parameters(edt, funcRecord, params, leftOperand ? 1 : QV_CALL_MAX_ARGS);
    if (leftOperand) {
        /* A binary operator: a member with the right operand as its one
         * parameter, or a two-parameter function of both operands. */
        QV_VAR_ATTR *right = count > 0 ? args : NULL;
        if (n == 0)
            return right ? OVL_REASON_NONE : 0;
        int c = 0;
        if (right && QV_Get_STRUCT_parent(edt, funcRecord) > 0 &&
            !IS_PARA_STATE(edt, funcRecord, QV_VSTATE_static) &&
            argument_cost(edt, params[0], right, &c, funcRecord, 0) == 0) {
            if (cost)
                *cost = c;
            return 0;
        }
        int r = match_operator_pair(edt, funcRecord, right, cost, leftOperand);
        if (r == 0 && leftTaken)
            *leftTaken = 1;
        return r;
    }
    int pack = n > 0 && IS_PARA_STATE(edt, params[n - 1], QV_VSTATE_npack);
    /* The parameters without an argument must all have defaults. */
    int taken = 0;
    for (int i = 0; i < n; i++) {
        if (IS_PARA_STATE(edt, params[i], QV_VSTATE_npack))
            continue;
        if (taken >= count && QV_get_default_pos(edt, params[i]) == 0)
            return OVL_REASON_NONE;
        taken++;
    }
    int c = 0;
    int pi = 0;
    for (int i = 0; i < count; i++) {
        while (pi < n && IS_PARA_STATE(edt, params[pi], QV_VSTATE_npack))
            pi++;
        if (pi >= n) {
            if (IS_PARA_STATE(edt, funcRecord, QV_VSTATE_moreargs)) {
                c += 16;
                break;
            }
            if (pack)
                break;
            return OVL_REASON_NONE;
        }
        int r = argument_cost(edt, params[pi], &args[i], &c, funcRecord, 0);
        if (r != 0 && !overload_fits(edt, params[pi], &args[i], &c, funcRecord))
            return r;
        pi++;
    }
    if (cost)
        *cost = c;
    return 0;
}
