/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void make_subarray_type(QVPP *edt, QV_VAR_ATTR *array, int arrayRecord, QV_VAR_ATTR *out, int subscripts) { }
