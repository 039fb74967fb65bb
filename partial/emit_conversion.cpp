/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_conversion(QVPP *edt, QV_VAR_ATTR *V, QV_VAR_ATTR *T, QV_BUFFER *code, int *frame, int valueKind, int keepState, int contextCode) { return 0; }
