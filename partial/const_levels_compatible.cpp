/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int const_levels_compatible(const QV_VAR_ATTR *T, const QV_VAR_ATTR *S) { return 0; }
