/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_in_anonymous_member(QVPP *edt, int record, int nameId, int *varpos) { return 0; }
