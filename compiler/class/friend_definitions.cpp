/* friend_definitions.cpp - in-class friend definitions, kept as text and
 * compiled once the outermost class is complete.
 */
#include <stdlib.h>
#include <string.h>
#include "compiler/front.h"
#include "compiler/interfaces.h"
#include "compiler/class/class_tokens.h"

enum { LOC_FRIEND_DEFINITION = 34102 };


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
