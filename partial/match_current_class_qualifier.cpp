/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int match_current_class_qualifier(QVPP *edt, int record) { return 0; }
