/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int check_parameter_conversion(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int parameterNumber, QV_BUFFER *code) { return 0; }
