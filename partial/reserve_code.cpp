/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int reserve_code(QVPP *edt, QV_BUFFER *code, int n) { return 0; }
