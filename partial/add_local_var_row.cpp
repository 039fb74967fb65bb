/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void add_local_var_row(QVPP *edt, int isParam, int size, int nameId, int varPos) { }
