/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int is_inside_class_of(QVPP *edt, int classRecord, int member) { return 0; }
