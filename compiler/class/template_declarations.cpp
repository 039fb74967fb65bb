/* template_declarations.cpp - template declarations: the records and stored
 * texts a `template` declaration leaves, and friend templates.
 *
 * Stand-in until built: no template record exists, since `template` is
 * reported (C2999) where it is written.
 */
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"
#include "compiler/class/templates.h"

enum { LOC_TEMPLATE = 34103 };

int compile_template_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nameOut,
                                 int noNamespace, int *kindOut, int *templateOut, int friendPos,
                                 int friendLine)
{
    (void)noNamespace; (void)friendPos; (void)friendLine;
    cls_unsupported(edt, "template", LOC_TEMPLATE);
    if (nameOut) *nameOut = 0;
    if (kindOut) *kindOut = 0;
    if (templateOut) *templateOut = 0;
    unsigned char c;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    if (c == '<') {
        cls_next(edt, tokens, *pos, end, &c);
        p = cls_skip_group(edt, tokens, p, end);
    } else {
        p = *pos;
    }
    *pos = cls_skip_declaration(edt, tokens, p, end);
    return 1;
}

int add_template_friend(QVPP *edt, unsigned char *tokens, int *pos, int end, int nameId,
                        int templateRecord)
{
    (void)nameId; (void)templateRecord;
    cls_unsupported(edt, "template", LOC_TEMPLATE);
    int p = cls_skip_declaration(edt, tokens, *pos, end);
    if (p > *pos && p <= end && tokens[p - 1] == ';')
        p--;
    *pos = p;
    return 1;
}
