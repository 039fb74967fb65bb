/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int count_const_pointer_levels(int constByte) { return 0; }
