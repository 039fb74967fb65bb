/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void add_layer_var_rows(QVPP *edt, int tablePos) { }
