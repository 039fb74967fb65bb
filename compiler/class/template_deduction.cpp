/* template_deduction.cpp - template argument deduction from declaration
 * texts, and the pack look-aheads of the call compiler.
 *
 * Stand-in until built: no template record exists, since `template` is
 * reported (C2999) where it is written.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

int is_pack_call_ahead(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    (void)edt; (void)tokens; (void)pos; (void)end;
    return 0;
}

int match_pack_expansion(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar)
{
    (void)edt; (void)tokens; (void)pos; (void)end; (void)nextChar;
    return 0;
}
