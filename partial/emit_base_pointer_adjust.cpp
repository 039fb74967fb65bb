/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_base_pointer_adjust(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *V, QV_VAR_ATTR *T, int *frame) { }
