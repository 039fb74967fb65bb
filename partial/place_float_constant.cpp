/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int place_float_constant(QVPP *edt, float value) { return 0; }
