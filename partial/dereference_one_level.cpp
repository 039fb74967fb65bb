/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void dereference_one_level(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, int *kind) { }
