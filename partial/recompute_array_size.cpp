/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void recompute_array_size(QVPP *edt, int arrayRecord) { }
