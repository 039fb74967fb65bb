/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void materialize_condition(QVPP *edt, QV_BUFFER *code, int falseMark, int trueMark, int *frame, QV_VAR_ATTR *attr) { }
