/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int emit_virtual_base_adjust(QVPP *edt, int classRecord, QV_BUFFER *code, int index, int baseRecord, int *frame) { return 0; }
