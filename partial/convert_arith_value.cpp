/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void convert_arith_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *T, QV_VAR_ATTR *V, int *frame) { }
