/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_base_this(QVPP *edt, QV_BUFFER *code, int base, int offset) { }
