/* template_arguments.cpp - template argument lists: parsing, defaults and
 * checks.
 *
 * Stand-in until built: no template record exists, since `template` is
 * reported (C2999) where it is written.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

int parse_template_args(QVPP *edt, unsigned char *tokens, int *pos, int end, ARGDATA *args,
                        int maxCount, int templateRecord, int paramsInScope, int paramCount,
                        int nsTemplate, ARGDATA *defaults)
{
    (void)args; (void)maxCount; (void)templateRecord; (void)paramsInScope; (void)paramCount;
    (void)nsTemplate; (void)defaults;
    skip_template_argument_list(edt, tokens, pos, end);
    return 0;
}
