/* template_names.cpp - template instance names: the key that names one
 * instance of a template.
 *
 * Stand-in until built: no template record exists, since `template` is
 * reported (C2999) where it is written.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

int get_class_template_instance(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                int templateRecord, int nameId, int *shortName)
{
    (void)templateRecord; (void)nameId;
    skip_template_argument_list(edt, tokens, pos, end);
    if (shortName)
        *shortName = 0;
    return 0;
}

int find_template_instance_member(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                  int classRecord, int *record)
{
    (void)edt; (void)tokens; (void)pos; (void)end; (void)classRecord;
    if (record)
        *record = 0;
    return 0;
}
