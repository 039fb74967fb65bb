/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void find_operator_candidates_in_namespaces(QVPP *edt, int nameId, QV_VAR_ATTR *right, QV_VAR_ATTR *left, int *best, int *bestCost, int *leftTaken) { }
