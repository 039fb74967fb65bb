/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int bind_reference_argument(QVPP *edt, int *frame, QV_VAR_ATTR *param, QV_VAR_ATTR *arg, QV_BUFFER *code, int *kind, int isStatic) { return 0; }
