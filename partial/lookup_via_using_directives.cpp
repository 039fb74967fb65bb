/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int lookup_via_using_directives(QVPP *edt, const int *ids, int count, int skip) { return 0; }
