/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_class_assignment(QVPP *edt, int *frame, QV_BUFFER *code, int start, int rightLen, const unsigned char *targetCode, int targetLen, QV_VAR_ATTR *target) { return 0; }
