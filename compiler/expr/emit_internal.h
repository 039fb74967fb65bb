/* emit_internal.h - what the files of the emitters and of the logical,
 * conditional and unary levels share among themselves: peeks at the last
 * instruction and at the next token, and the logical-OR level that the
 * conditional level begins with.
 */
#pragma once

#include "compiler/front.h"

/* Opcode of the code's last instruction, -1 when the code is empty. */
static inline int code_last_op(const QV_BUFFER *code)
{
    return code->cnt > 0 ? (unsigned char)code->buf[code->cnt - 1] : -1;
}

/* 1 when the code ends with a je. */
static inline int code_ends_with_je(const QV_BUFFER *code)
{
    return code->cnt >= ICODE_SIZE + 1 && code_last_op(code) == QV_CODE_je &&
           (unsigned char)code->buf[code->cnt - ICODE_SIZE] == QV_CODE_je;
}

/* 1 when the code ends with a compare instruction. */
static inline int code_ends_with_compare(const QV_BUFFER *code)
{
    return QV_vm_is_compare(code_last_op(code));
}

/* Passes layout and marks (*pos moves to the next significant token) and
 * returns that token's byte, 0 at the end of the range. */
static inline int peek_token(QVPP *edt, unsigned char *tokens, int *pos, int end)
{
    unsigned char kind = 0;
    int p = sget_nextchar_fast(edt, tokens, *pos, end, &kind);
    *pos = p;
    return p < end ? tokens[p] : 0;
}

/* 1 when the token at pos (a significant one) is the punctuation a b. */
static inline int token_pair_at(const unsigned char *tokens, int pos, int end, int a, int b)
{
    return pos + 1 < end && tokens[pos] == a && tokens[pos + 1] == b;
}

/* A class object operand: a struct, union or class value, not a pointer and
 * not a function. */
static inline int is_class_operand(const QV_VAR_ATTR *attr)
{
    return attr->varType >= QV_VAR_struct && attr->varType <= QV_VAR_class &&
           attr->varStars == 0 && !(attr->varState & QV_VSTATE_function);
}

/* Makes attr a plain int value. */
static inline void make_plain_int(QV_VAR_ATTR *attr)
{
    attr->varParapos = 0;
    attr->varStructpos = 0;
    attr->varType = QV_VAR_int;
    attr->varBaseType = QV_VAR_int;
    attr->varStars = 0;
    attr->arr_num = 0;
    attr->varConst = 0;
    attr->varfStars = 0;
    attr->varState = 0;
    attr->constStr = 0;
    attr->exState = 0;
    attr->varBaseSize = 4;
}

/* Logical-OR level (`||` over the logical-AND level): the first part of the
 * conditional level. Result kind; the condition may be left as true exits. */
int compile_logical_or(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                       int *frame, QV_VAR_ATTR *attr);
