/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int complete_class_type(QVPP *edt, int record) { return 0; }
