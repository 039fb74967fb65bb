/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int make_array_type(QVPP *edt, QV_VAR_ATTR *elem, const int *dims, int count, int wanted) { return 0; }
