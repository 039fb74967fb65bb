/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_op_int(QVPP *edt, QV_BUFFER *code, int op, int v) { return 0; }
