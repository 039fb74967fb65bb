/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void make_function_pointer_attr(QVPP *edt, QV_VAR_ATTR *func, QV_VAR_ATTR *result) { }
