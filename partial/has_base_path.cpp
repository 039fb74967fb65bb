/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int has_base_path(QVPP *edt, int classC, int base, int *pathLen) { return 0; }
