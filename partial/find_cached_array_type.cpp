/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_cached_array_type(QVPP *edt, int arrayRecord, int firstDim) { return 0; }
