/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_vtable_slot(QVPP *edt, int classRecord, int funcRecord, int *slot) { return 0; }
