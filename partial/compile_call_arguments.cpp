/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_call_arguments(QVPP *edt, unsigned char *tokens, int *pos, int end, int *frame, QV_BUFFER *code, int callee, unsigned char *next, int nativeCallee, int *callbackCount, int *callbackIndex, int *callbackConvention, const unsigned char *firstArg, int firstLen) { return 0; }
