/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_once_flag_test(QVPP *edt, QV_BUFFER *code, int *operandPos, int flagPos, int equal) { }
