/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_scalar_conversion(QVPP *edt, QV_BUFFER *code, int leftEnd, int *adjust, QV_VAR_ATTR *L, QV_VAR_ATTR *R, int leftKind, int rightKind, int targetKind) { }
