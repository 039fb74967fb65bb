/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int alloc_local_temp(QVPP *edt, int *frame, int size) { return 0; }
