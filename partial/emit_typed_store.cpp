/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_typed_store(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *target, int op) { }
