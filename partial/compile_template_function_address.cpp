/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_template_function_address(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code, QV_VAR_ATTR *target, QV_VAR_ATTR *chain, int convMode, unsigned char *next) { return 0; }
