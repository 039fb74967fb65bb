/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void narrow_constant_to_int(QV_BUFFER *code, QV_VAR_ATTR *V, int valueKind) { }
