/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void compile_scalar_braces(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code, QV_VAR_ATTR *target, int position, int *runPos, int isStatic, int *frame) { }
