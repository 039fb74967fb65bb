/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int lookup_in_directed_namespace(QVPP *edt, int nameId, int nsID) { return 0; }
