/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void store_vtable_pointer(QVPP *edt, int tablePos, int offset, QV_BUFFER *code, int objectPos, int inRegister) { }
