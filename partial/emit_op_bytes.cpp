/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_op_bytes(QVPP *edt, QV_BUFFER *code, int op, int a, int b) { }
