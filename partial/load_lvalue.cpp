/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void load_lvalue(QVPP *edt, QV_VAR_ATTR *attr, QV_BUFFER *code) { }
