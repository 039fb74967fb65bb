/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void push_current_this(QVPP *edt, QV_BUFFER *code, int varPos) { }
