/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_copy_constructor(QVPP *edt, int classRecord) { return 0; }
