/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int convert_argument(QVPP *edt, int *frame, QV_BUFFER *code, int paramRecord, QV_VAR_ATTR *arg, int *argKind, const unsigned char *argCode, int argLen, int argVar, int paramNumber) { return 0; }
