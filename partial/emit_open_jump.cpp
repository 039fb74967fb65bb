/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_open_jump(QVPP *edt, QV_BUFFER *code) { return 0; }
