/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_scale(QVPP *edt, QV_BUFFER *code, int n) { }
