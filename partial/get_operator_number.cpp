/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int get_operator_number(QVPP *edt, int nameId) { return 0; }
