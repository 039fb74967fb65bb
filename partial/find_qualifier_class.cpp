/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_qualifier_class(QVPP *edt, int record) { return 0; }
