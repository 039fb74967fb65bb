/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int append_deferred_code(QVPP *edt, QV_BUFFER *buffer, const void *bytes, int n, int toFront) { return 0; }
