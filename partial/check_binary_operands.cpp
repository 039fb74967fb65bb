/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void check_binary_operands(QVPP *edt, QV_VAR_ATTR *left, QV_VAR_ATTR *right, int op) { }
