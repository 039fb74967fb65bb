/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void write_static_data(QVPP *edt, int kind, const QV_VAR_ATTR *target, const QV_VAR_ATTR *value, int pos, int len, int prevEnd, const void *raw, int bitField, int fixupKind) { }
