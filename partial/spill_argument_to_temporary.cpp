/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void spill_argument_to_temporary(QVPP *edt, int *frame, QV_BUFFER *code, QV_VAR_ATTR *arg, int *spill, int *starts, int *ends, int index) { }
