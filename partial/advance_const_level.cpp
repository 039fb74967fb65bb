/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void advance_const_level(int *b, int level) { }
