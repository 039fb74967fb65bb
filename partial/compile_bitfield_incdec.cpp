/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void compile_bitfield_incdec(QVPP *edt, QV_BUFFER *code, int mark, int *frame, QV_VAR_ATTR *attr, int kind, int form, int direction, QV_BUFFER *deferred, int toFront) { }
