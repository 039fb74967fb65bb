/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int is_friend_of_class(QVPP *edt, int cls, int befriending) { return 0; }
