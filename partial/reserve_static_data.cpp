/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int reserve_static_data(QVPP *edt, int bytes) { return 0; }
