/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int takes_this_on_stack(QVPP *edt, int funcRecord) { return 0; }
