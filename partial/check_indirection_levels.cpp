/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void check_indirection_levels(QVPP *edt, int earlier, int newRecord, int line) { }
