/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_cached_derived_type(QVPP *edt, QV_VAR_ATTR *attr, int paramsPos, int length) { return 0; }
