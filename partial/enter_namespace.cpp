/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int enter_namespace(QVPP *edt, int nsID) { return 0; }
