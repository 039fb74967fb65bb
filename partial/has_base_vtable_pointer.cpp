/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int has_base_vtable_pointer(QVPP *edt, int classRecord) { return 0; }
