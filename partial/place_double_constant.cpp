/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int place_double_constant(QVPP *edt, double value) { return 0; }
