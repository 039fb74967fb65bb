/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int deduce_template_arguments(QVPP *edt, int templateRecord, QV_VAR_ATTR *second, int *cost, QV_VAR_ATTR *first, int report) { return 0; }
