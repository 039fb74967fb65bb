/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_call(QVPP *edt, QV_BUFFER *code, int argSize, int cbCount, int cbIndex, int cbConvention, QV_VAR_ATTR *result, int callee, int structSize) { return 0; }
