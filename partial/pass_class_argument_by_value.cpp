/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int pass_class_argument_by_value(QVPP *edt, int *frame, QV_BUFFER *code, int paramRecord, QV_VAR_ATTR *arg, const unsigned char *argCode, int argLen, int *tempPos) { return 0; }
