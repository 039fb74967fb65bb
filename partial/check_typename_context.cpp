/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int check_typename_context(QVPP *edt) { return 0; }
