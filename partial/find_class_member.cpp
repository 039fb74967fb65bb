/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_class_member(QVPP *edt, int *classPos, int nameId, int searchBases, int keepClass) { return 0; }
