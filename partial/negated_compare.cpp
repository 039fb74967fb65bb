/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int negated_compare(int op) { return 0; }
