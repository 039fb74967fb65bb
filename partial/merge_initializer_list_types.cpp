/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void merge_initializer_list_types(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int *qualifiers) { }
