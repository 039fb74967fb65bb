/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void discard_expression_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int kind) { }
