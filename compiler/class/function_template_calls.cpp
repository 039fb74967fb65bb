/* function_template_calls.cpp - function template calls and addresses: the
 * instance a call or an address asks for.
 *
 * Stand-in until built: no template record exists, since `template` is
 * reported (C2999) where it is written.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

int instantiate_function_template_for_call(QVPP *edt, int chain, int findGenerated,
                                           ARGDATA *explicitArgs, int explicitCount,
                                           QV_VAR_ATTR *classInfo, QV_VAR_ATTR *args,
                                           int argCount, int *cost, int report, int *deferred,
                                           QV_VAR_ATTR *target)
{
    (void)edt; (void)chain; (void)findGenerated; (void)explicitArgs; (void)explicitCount;
    (void)classInfo; (void)args; (void)argCount; (void)cost; (void)report; (void)target;
    if (deferred)
        *deferred = 0;
    return 0;
}

int deduce_template_arguments(QVPP *edt, int templateRecord, QV_VAR_ATTR *second, int *cost,
                              QV_VAR_ATTR *first, int report)
{
    (void)edt; (void)templateRecord; (void)second; (void)cost; (void)first; (void)report;
    return 0;
}

int compile_template_function_address(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                      QV_BUFFER *code, QV_VAR_ATTR *target, QV_VAR_ATTR *chain,
                                      int convMode, unsigned char *next)
{
    (void)code; (void)target; (void)chain; (void)convMode;
    skip_template_argument_list(edt, tokens, pos, end);
    if (next)
        cls_peek(edt, tokens, *pos, end, next);
    return *pos;
}
