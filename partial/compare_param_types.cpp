/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compare_param_types(QVPP *edt, int paramA, int paramB) { return 0; }
