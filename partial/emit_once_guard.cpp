/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_once_guard(QVPP *edt, int *operandPos, QV_BUFFER *code) { return 0; }
