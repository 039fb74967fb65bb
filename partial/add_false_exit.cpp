/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int add_false_exit(QVPP *edt, QV_BUFFER *code, int dispPos) { return 0; }
