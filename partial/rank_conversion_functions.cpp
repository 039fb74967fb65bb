/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void rank_conversion_functions(QVPP *edt, int chain, QV_VAR_ATTR *target, QV_VAR_ATTR *result, int *best, int *bestCost, QV_VAR_ATTR *source) { }
