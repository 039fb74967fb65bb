/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int select_conversion_function(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result, QV_VAR_ATTR *source) { return 0; }
