/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int make_member_qualified_name(QVPP *edt, int classRecord, int nameId) { return 0; }
