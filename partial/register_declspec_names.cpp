/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void register_declspec_names(QVPP *edt) { }
