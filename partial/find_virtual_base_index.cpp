/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_virtual_base_index(QVPP *edt, int classC, int base) { return 0; }
