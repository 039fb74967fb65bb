/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int get_class_size(QVPP *edt, int record) { return 0; }
