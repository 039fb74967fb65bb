/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void patch_true_exits_to(QVPP *edt, QV_BUFFER *code, int trueMark, int falseMark, int target) { }
