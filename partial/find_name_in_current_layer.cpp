/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_name_in_current_layer(QVPP *edt, int nameId) { return 0; }
