/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int bind_inner_function(QVPP *edt, int hashPos, int funcRecord) { return 0; }
