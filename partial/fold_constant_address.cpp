/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int fold_constant_address(QVPP *edt, QV_VAR_ATTR *value, QV_VAR_ATTR *target, int flag, QV_BUFFER *code, int start, int *kind) { return 0; }
