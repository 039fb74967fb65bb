/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int read_constant_value(QVPP *edt, int record, long long *value) { return 0; }
