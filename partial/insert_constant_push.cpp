/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int insert_constant_push(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int pos, int *end) { return 0; }
