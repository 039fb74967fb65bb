/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void resolve_typedef_attribute(QVPP *edt, QV_VAR_ATTR *attr) { }
