/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int grow_false_exits(QVPP *edt, int needed) { return 0; }
