/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_member_address(QVPP *edt, QV_BUFFER *code, int memberPos) { }
