/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_converting_constructor(QVPP *edt, int classRecord, QV_VAR_ATTR *arg) { return 0; }
