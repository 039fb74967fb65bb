/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int spill_int_to_temp(QVPP *edt, QV_BUFFER *code, int *frame) { return 0; }
