/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_named_constant_value(QVPP *edt, QV_BUFFER *code, QV_VAR_ATTR *attr, int record, int *frame, int codePos, int *kind) { return 0; }
