/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void check_compound_additive_operands(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *L, QV_VAR_ATTR *R, int leftKind, int op) { }
