/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int check_return_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int sourceKind) { return 0; }
