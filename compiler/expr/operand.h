/* operand.h - the operand compiler: the lowest level of the expression
 * compiler.
 *
 * compile_operand reads one operand from pre-code and writes its VM code at
 * the end of the caller's buffer: the prefix part (literals, predefined
 * names, unary and prefix operators, names and keyword operands,
 * parenthesised expressions and casts), then the postfix operators that
 * follow it ([], (), ., ->, postfix ++ and --). Every byte from the buffer's
 * count at entry (the operand mark) to its end is the operand's code; the
 * attribute describes what that code leaves on the VM stack.
 */
#pragma once

#include "compiler/driver/qvpp.h"

/* Compiles one operand at *pos (left on the first token after it) into code,
 * temporaries from *frame (-1 at file scope); fills attr and returns the
 * result kind QV_EXPIS_*. Errors are reported and compilation goes on. */
int compile_operand(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end,
                    int *frame, QV_VAR_ATTR *attr);

/* 1 when the constant that attr describes is true (non-zero by its kind:
 * both halves of a 64-bit value, the double or the float value), else 0. */
int is_constant_true(const QV_VAR_ATTR *attr);
