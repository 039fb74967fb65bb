/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_code_bytes(QVPP *edt, QV_BUFFER *code, const void *bytes, int n) { return 0; }
