/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_subarray_type(QVPP *edt, int arrayRecord, int n) { return 0; }
