/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int is_friend_via_enclosing(QVPP *edt, int classRecord, int befriending) { return 0; }
