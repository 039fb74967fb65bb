/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_member_in_body(QVPP *edt, int classRecord, int nameId) { return 0; }
