/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int usual_arithmetic_conversion(QVPP *edt, QV_BUFFER *code, int leftEnd, QV_VAR_ATTR *L, QV_VAR_ATTR *R, int leftKind, int rightKind, int op) { return 0; }
