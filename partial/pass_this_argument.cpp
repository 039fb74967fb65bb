/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void pass_this_argument(QVPP *edt, int funcRecord, QV_BUFFER *code) { }
