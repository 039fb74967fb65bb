/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void record_base_initializer(QVPP *edt, int textPos, int record, int line) { }
