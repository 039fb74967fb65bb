/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int declare_forward_class(QVPP *edt, int nameId, int kind, int size, int scoped, int line) { return 0; }
