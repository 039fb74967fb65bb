/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int lookup_in_namespace_path(QVPP *edt, int *varpos, int *record, int depth) { return 0; }
