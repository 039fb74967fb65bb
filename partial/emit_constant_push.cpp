/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_constant_push(QVPP *edt, QV_VAR_ATTR *attr, int record, QV_BUFFER *code) { }
