/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int encode_const_byte(const int *levels, int count) { return 0; }
