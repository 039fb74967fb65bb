/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void drop_const_level(QV_VAR_ATTR *attr) { }
