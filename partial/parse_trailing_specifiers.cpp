/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_trailing_specifiers(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar, int classHead) { return 0; }
