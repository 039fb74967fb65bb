/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_conditional_jump(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int onTrue) { return 0; }
