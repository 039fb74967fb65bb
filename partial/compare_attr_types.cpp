/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compare_attr_types(QVPP *edt, QV_VAR_ATTR *a, QV_VAR_ATTR *b) { return 0; }
