/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void store_constant_value(QVPP *edt, int record, int kind, QV_VAR_ATTR *value) { }
