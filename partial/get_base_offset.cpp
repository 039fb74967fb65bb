/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int get_base_offset(QVPP *edt, int classC, int base, int pathLen, int *path) { return 0; }
