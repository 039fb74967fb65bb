/* operand_stack.cpp - how much of the thread's stack is left to the
 * recursive descent of the expression compiler.
 *
 * Operands nest through parentheses, prefix operators, subscripts and
 * calls, and each nesting runs every level of the expression compiler
 * once more; a source of a few thousand nested brackets would run the
 * compiling thread out of stack. The bottom of the reserved stack is read
 * from the thread environment block of 32-bit Windows (fs:[0xE0C], its
 * DeallocationStack word, kept there by Windows and by Wine alike); the
 * committed limit (fs:[0x08]) serves when that word is empty.
 */
#include "compiler/expr/operand_internal.h"

/* Stack that the levels below one operand may still need: a nested operand
 * with the diagnostics it reports. */
#define OPERAND_STACK_RESERVE   (160 * 1024)

static char *stack_bottom(void)
{
    char *bottom;
    __asm__("movl %%fs:0xE0C, %0" : "=r"(bottom));
    if (bottom == 0)
        __asm__("movl %%fs:0x08, %0" : "=r"(bottom));
    return bottom;
}

int operand_stack_is_low(void)
{
    volatile char here = 0;
    return (char *)&here - stack_bottom() < OPERAND_STACK_RESERVE;
}
