/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void take_defer_mark(QVPP *edt, QV_BUFFER *code, DEFER_MARK *mark) { }
