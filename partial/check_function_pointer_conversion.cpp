/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void check_function_pointer_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int *reason, int referenceFlag) { }
