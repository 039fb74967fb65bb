/* plain_deduction.cpp - a template parameter written as T, T* or T& in a
 * function parameter, deduced from the type of one argument.
 *
 * The deduced type is the given type minus the pointer levels written in
 * the parameter (a reference parameter binds the referred type). Each
 * pointer level left in it costs 8, a dropped const 1, so that overloads
 * written for pointers win against the plain T.
 */
#include <string.h>
#include "compiler/expr/pending.h"
#include "compiler/expr/conv_util.h"
#include "compiler/class/class.h"
#include "compiler/decl/declarator.h"

#define DEDUCE_LEVEL_COST   8
#define DEDUCE_CONST_COST   1

int deduce_plain_type_parameter(QVPP *edt, int funcParam, int templateParam, ARGDATA *out,
                                QV_VAR_ATTR *given, int *cost)
{
    if (!out || !given || !QV_record_fits(edt, funcParam))
        return 0;
    const VAR_HEAD *p = QV_var_head(edt, funcParam);
    unsigned int pstate = p->state;
    int isRef = (pstate & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
    int givenRef = (given->varState & (QV_VSTATE_refvar | QV_VSTATE_2refvar)) != 0;
    /* A function itself; an object of a function pointer or lambda type
     * is no function and binds `T &` with T its own type. */
    int givenFunc = given->varType == QV_VAR_func ||
                    (given->varBaseType == QV_VAR_func && given->varStars == 0) ||
                    (given->varState & QV_VSTATE_function) != 0;
    int levels = p->stars;
    if (isRef && levels > 0 && !givenRef && !givenFunc)
        levels--;

    QV_VAR_ATTR t = *given;
    if (t.varType == QV_VAR_array && QV_record_fits(edt, t.varArypos) && !isRef) {
        /* An array decays to a pointer to its first element. */
        QV_VAR_ATTR array = t;
        make_subarray_type(edt, &array, array.varArypos, &t, 1);
        t.varStars++;
        t.varType = QV_VAR_address;
    } else if ((given->varState & QV_VSTATE_function) && !isRef) {
        /* (a function's value has its result's pointer levels) */
        QV_VAR_ATTR f = *given;
        make_function_pointer_attr(edt, &f, &t);
        t.varStars = 1;
    } else if ((given->varState & QV_VSTATE_function) && !(given->varState & QV_VSTATE_lamb_func) &&
               levels == 1) {
        /* `T &` bound to a function: T is the function's type. */
        QV_VAR_ATTR f = *given;
        make_function_pointer_attr(edt, &f, &t);
        levels = 0;
        t.varStars = 0;
        t.varType = QV_VAR_func;
        t.varState |= QV_VSTATE_function;
    }
    if ((pstate & QV_VSTATE_elementptr) && (t.varState & QV_VSTATE_elementptr)) {
        /* T K::* : the member's type. */
        t.varState &= ~QV_VSTATE_elementptr;
        t.varParentpos = 0;
    }
    if (!isRef && givenRef && t.varStars > 0) {
        /* A by-value parameter takes the referred type. */
        t.varStars--;
        t.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
    }
    int have = t.varStars;
    if (have < levels)
        return 0;
    t.varStars = (unsigned char)(have - levels);
    int added = 0;
    if (t.varStars > 0)
        added += DEDUCE_LEVEL_COST * t.varStars;
    if (t.varStars == 0)
        t.varState &= ~(QV_VSTATE_refvar | QV_VSTATE_2refvar);
    /* Without const of its own, a parameter that binds a pointer, a
     * function or a reference keeps the argument's const levels. */
    int keepsConst = p->constStars == 0 && (t.varStars > 0 || givenFunc || isRef);
    if (!keepsConst && (t.varConst || t.constStr)) {
        t.varConst = 0;
        t.constStr = 0;
        added += DEDUCE_CONST_COST;
    }
    if (t.varStars == 0 && t.varType == QV_VAR_address)
        t.varType = t.varBaseType;
    if (t.varStars > 0)
        t.varState &= ~QV_VSTATE_function;
    t.exp_type = 0;
    t.exState = 0;
    t.varParapos = 0;
    memset(out, 0, sizeof *out);
    out->atrv = t;
    out->atrv.varType = QV_VAR_typedef;
    out->atrv.varpos = QV_record_fits(edt, templateParam) ? QV_PARA_NAME(edt, templateParam) : 0;
    if (cost)
        *cost += added;
    return 1;
}
