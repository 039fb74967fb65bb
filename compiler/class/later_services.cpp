/* later_services.cpp - in-class friend definitions, kept as text and
 * compiled once the outermost class is complete; and the class services of
 * constructs this compiler does not compile yet: friend templates and
 * templates.
 *
 * Each stand-in answers what holds when its construct cannot have
 * occurred: `template` is reported (C2999) where it is written, so no
 * template record exists. Where a request can still reach a construct that
 * would need code of a later kind, it is reported there, never compiled
 * wrong or dropped.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

enum {
    LOC_FRIEND = 34101,
    LOC_FRIEND_DEFINITION = 34102,
    LOC_TEMPLATE = 34103
};

/* ------------------------------------------------------------------------
 * Friend templates and friend definitions
 */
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

/* A friend defined in a class body: its text from `friend` to the end of
 * the body is kept until the outermost class is complete. A text that
 * cannot be kept is not compiled (no row). */
void defer_friend_definition(QVPP *edt, unsigned char *tokens, int *pos, int end, int start,
                             int line)
{
    unsigned char c;
    int p = cls_next(edt, tokens, *pos, end, &c);
    if (c == '{')
        p = cls_skip_group(edt, tokens, p, end);
    *pos = p;
    if (start < 0 || start >= p)
        return;
    if (edt->friend_outCnt >= edt->friend_outLen &&
        !QV_growRealloc(&edt->friend_outPtr, edt->friend_outCnt, &edt->friend_outLen, 1,
                        (int)sizeof(TEMPOUT_DATA), 8)) {
        QV_compile_err(1111, edt, LOC_FRIEND_DEFINITION, 0, 0, 0, QV_LINE_ERR);
        return;
    }
    unsigned char *text = (unsigned char *)malloc((size_t)(p - start));
    if (!text)
        return;
    memcpy(text, tokens + start, (size_t)(p - start));
    TEMPOUT_DATA *row = &edt->friend_outPtr[edt->friend_outCnt++];
    row->vParapos = edt->DeepPos;
    row->dlen = p - start;
    row->lineNo = line > 0 ? line : edt->lineNo;
    row->srcbuf = text;
}

/* Compiles the kept friend definitions at namespace scope: `friend` there
 * declares the function itself (fri_operator), and the body is copied into
 * the body pool (templateCnt), so the text can be freed afterwards. */
void compile_deferred_friends(QVPP *edt)
{
    if (edt->friend_outFlag)
        return;
    int savedClass = edt->func_class_Parapos, savedLine = edt->lineNo;
    int savedFile = edt->qv_headCurrentNo, savedTemplates = edt->templateCnt;
    edt->friend_outFlag = 1;
    edt->templateCnt = 1;
    /* Rows added while these compile (a class defined in a friend's
     * signature) are taken in the same loop. */
    for (int i = 0; i < edt->friend_outCnt; i++) {
        TEMPOUT_DATA row = edt->friend_outPtr[i];
        edt->func_class_Parapos = row.vParapos;
        edt->fri_operator = 1;
        edt->lineNo = row.lineNo;
        int p = 0;
        if (row.srcbuf && edt->pCmem)
            compile_statements(edt, row.srcbuf, &p, row.dlen, edt->pCmem, &edt->gautoLen, NULL, 0, 0,
                               NULL, STMT_MODE_FILE);
        edt->fri_operator = 0;
    }
    for (int i = 0; i < edt->friend_outCnt; i++)
        free(edt->friend_outPtr[i].srcbuf);
    edt->friend_outCnt = 0;
    edt->func_class_Parapos = savedClass;
    edt->lineNo = savedLine;
    edt->qv_headCurrentNo = savedFile;
    edt->templateCnt = savedTemplates;
    edt->friend_outFlag = 0;
}

/* ------------------------------------------------------------------------
 * Templates
 */
/* Skips an argument list at *pos when one opens there. */
static void skip_argument_list(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    if (!tokens || !pos)
        return;
    unsigned char c;
    int p = cls_peek(edt, tokens, *pos, end, &c);
    if (c == '<' || c == '(') {
        cls_next(edt, tokens, *pos, end, &c);
        *pos = cls_skip_group(edt, tokens, p, end);
    }
}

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

int instantiate_template(QVPP *edt, unsigned char *tokens, int *pos, int endOrCount,
                         int templateRecord, int *nameId, int nameFlag, int declareOnly)
{
    (void)templateRecord; (void)nameFlag; (void)declareOnly;
    if (tokens)
        skip_argument_list(edt, tokens, pos, endOrCount);
    if (nameId)
        *nameId = QV_KEYW_hasName_noDef;
    return 0;
}

void instantiate_member_definitions(QVPP *edt, int instance, int nestedOnly)
{
    (void)edt; (void)instance; (void)nestedOnly;
}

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
    skip_argument_list(edt, tokens, pos, end);
    if (next)
        cls_peek(edt, tokens, *pos, end, next);
    return *pos;
}

int get_class_template_instance(QVPP *edt, unsigned char *tokens, int *pos, int end,
                                int templateRecord, int nameId, int *shortName)
{
    (void)templateRecord; (void)nameId;
    skip_argument_list(edt, tokens, pos, end);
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

int complete_class_type(QVPP *edt, int record)
{
    (void)edt;
    return record;
}

int parse_template_args(QVPP *edt, unsigned char *tokens, int *pos, int end, ARGDATA *args,
                        int maxCount, int templateRecord, int paramsInScope, int paramCount,
                        int nsTemplate, ARGDATA *defaults)
{
    (void)args; (void)maxCount; (void)templateRecord; (void)paramsInScope; (void)paramCount;
    (void)nsTemplate; (void)defaults;
    skip_argument_list(edt, tokens, pos, end);
    return 0;
}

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
