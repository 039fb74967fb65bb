/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void drop_last_push(QVPP *edt, QV_BUFFER *code) { }
