/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void check_abstract_class(QVPP *edt, int classRecord) { }
