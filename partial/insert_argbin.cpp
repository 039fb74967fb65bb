/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void insert_argbin(QVPP *edt, QV_BUFFER *code, int pos) { }
