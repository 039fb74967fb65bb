/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_binary_opcode(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *result, QV_VAR_ATTR *R, int op) { }
