/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int type_size_align(QVPP *edt, QV_VAR_ATTR *attr, int roundTo4, int *align) { return 0; }
