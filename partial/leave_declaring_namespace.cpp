/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void leave_declaring_namespace(QVPP *edt, int savedId, const int *saveArea) { }
