/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int lookup_in_enclosing_namespaces(QVPP *edt, int nameId) { return 0; }
