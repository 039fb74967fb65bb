/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int is_constant_true(const QV_VAR_ATTR *attr) { return 0; }
