/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compare_declared_types(QVPP *edt, int recordA, int recordB, QV_VAR_ATTR *attrA, QV_VAR_ATTR *attrB, int convContext) { return 0; }
