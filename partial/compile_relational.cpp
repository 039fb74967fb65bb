/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_relational(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end, int *frame, QV_VAR_ATTR *attr) { return 0; }
