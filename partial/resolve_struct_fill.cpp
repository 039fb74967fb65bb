/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void resolve_struct_fill(QVPP *edt, int nameId, int classRecord, int keep) { }
