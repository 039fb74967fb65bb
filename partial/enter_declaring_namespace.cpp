/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void enter_declaring_namespace(QVPP *edt, int record, int *savedId, int *saveArea) { }
