/* template_instantiation.cpp - template instantiation: instances of class,
 * function and alias templates compiled from their rewritten texts, and the
 * completion of declared instances.
 *
 * Stand-in until built: no template record exists, since `template` is
 * reported (C2999) where it is written.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

int instantiate_template(QVPP *edt, unsigned char *tokens, int *pos, int endOrCount,
                         int templateRecord, int *nameId, int nameFlag, int declareOnly)
{
    (void)templateRecord; (void)nameFlag; (void)declareOnly;
    if (tokens)
        skip_template_argument_list(edt, tokens, pos, endOrCount);
    if (nameId)
        *nameId = QV_KEYW_hasName_noDef;
    return 0;
}

void instantiate_member_definitions(QVPP *edt, int instance, int nestedOnly)
{
    (void)edt; (void)instance; (void)nestedOnly;
}

int complete_class_type(QVPP *edt, int record)
{
    (void)edt;
    return record;
}
