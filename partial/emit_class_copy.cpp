/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_class_copy(QVPP *edt, QV_BUFFER *code, int *frame, const unsigned char *valueCode, int valueLen, int classRecord, int classSize, QV_VAR_ATTR *source, int target, int zero, int *emitted) { }
