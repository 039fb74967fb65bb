/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_conversion_function(QVPP *edt, QV_VAR_ATTR *source, QV_VAR_ATTR *target, QV_VAR_ATTR *result) { return 0; }
