/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void init_vtable_pointers(QVPP *edt, int classRecord, QV_BUFFER *code, int objectPos, int addrVar) { }
