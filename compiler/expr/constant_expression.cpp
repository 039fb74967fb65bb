/* constant_expression.cpp - QV_compile_get_const_var: an expression (or one
 * operand, or a parenthesised type or expression) compiled for its
 * attribute only.
 *
 * The expression is compiled by the expression compiler itself into a
 * scratch code buffer that is thrown away afterwards, so the attribute is
 * exactly what the same text gives in real code: a constant with its value,
 * a value of its type, or a type (kind 19). Whatever the compile queued
 * outside the scratch buffer is taken back: the deferred side-effect
 * buffers, the jump lists, the destructor rows of temporaries and the
 * position of the last ++/-- read all refer to code that no longer exists.
 * Temporaries come from a counter of its own, so the caller's frame does not
 * grow. The scratch buffer grows as needed: a long expression is no error.
 */
#include <stdlib.h>
#include "compiler/driver/preprocessor.h"
#include "compiler/expr/levels.h"
#include "compiler/expr/operand.h"
#include "compiler/decl/declarator.h"

#define SCRATCH_SIZE            MEM_BUF_SIZE

extern "C" int __stdcall QV_compile_get_const_var(QVPP *edt, unsigned char *srcbuf, int *pos, int glen,
                                                  QV_VAR_ATTR *pvarAttr, int oneFlag)
{
    if (edt == NULL || srcbuf == NULL || pos == NULL)
        return QV_EXPIS_noval;
    QV_VAR_ATTR local;
    QV_VAR_ATTR *attr = pvarAttr ? pvarAttr : &local;
    int savedPre = edt->pre_plusMem.cnt, savedAfter = edt->after_plusMem.cnt;
    int savedAlloca = edt->alloca_Mem.cnt, savedAsk = edt->askMem.cnt;
    int savedZero = edt->zeroCnt, savedOne = edt->oneCnt;
    int savedDestructors = edt->localDestructormem.cnt;
    int savedHead = edt->incdec_code_head, savedTail = edt->incdec_code_tail;

    QV_BUFFER scratch;
    scratch.buf = (char *)malloc(SCRATCH_SIZE);
    scratch.cnt = 0;
    scratch.len = scratch.buf ? SCRATCH_SIZE : 0;
    int frame = 0;
    int kind = QV_EXPIS_noval;
    unsigned char next = 0;
    if (oneFlag == 1) {
        kind = compile_operand(edt, &scratch, srcbuf, pos, glen, &frame, attr);
    } else if (oneFlag == 2) {
        unsigned char uu = 0;
        int line = edt->lineNo;
        int p = sget_nextchar_fast(edt, srcbuf, *pos, glen, &uu);
        if (p < glen && srcbuf[p] == '(') {
            *pos = p + 1;
            kind = compile_comma_expression(edt, &scratch, srcbuf, pos, glen, &frame, attr, &next, 0);
            *pos = parse_ptr_operators(edt, srcbuf, *pos, glen, attr, &next, PTROPS_NO_LIST, 0);
            p = sget_nextchar_fast(edt, srcbuf, *pos, glen, &uu);
            if (p < glen && srcbuf[p] == ')')
                *pos = sget_nextchar_fast(edt, srcbuf, p + 1, glen, &uu);
            else
                *pos = p;
        } else {
            edt->lineNo = line;
        }
    } else {
        kind = compile_assign_expression(edt, &scratch, srcbuf, pos, glen, &frame, attr, &next, 0);
    }
    free(scratch.buf);

    edt->pre_plusMem.cnt = savedPre;
    /* Postfix entries go in front of after_plusMem: the older ones are
     * moved back down. */
    int added = edt->after_plusMem.cnt - savedAfter;
    if (added > 0 && edt->after_plusMem.buf != NULL)
        memmove(edt->after_plusMem.buf, edt->after_plusMem.buf + added, (size_t)savedAfter);
    edt->after_plusMem.cnt = savedAfter;
    edt->alloca_Mem.cnt = savedAlloca;
    edt->askMem.cnt = savedAsk;
    edt->zeroCnt = savedZero;
    edt->oneCnt = savedOne;
    edt->localDestructormem.cnt = savedDestructors;
    edt->incdec_code_head = savedHead;
    edt->incdec_code_tail = savedTail;
    return kind;
}
