/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int create_helper_symbol(QVPP *edt, const char *name, int len, int kind) { return 0; }
