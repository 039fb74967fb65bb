/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int check_additive_operands(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L, QV_VAR_ATTR *R, int leftKind, int rightKind, int op) { return 0; }
