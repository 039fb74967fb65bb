/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int is_friend_via_bases(QVPP *edt, int classRecord) { return 0; }
