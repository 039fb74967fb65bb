/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int decode_const_byte(int *levels, int constByte) { return 0; }
