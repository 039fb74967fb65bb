/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int check_implicit_conversion(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int targetKind, int sourceKind) { return 0; }
