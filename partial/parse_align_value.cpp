/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_align_value(QVPP *edt, unsigned char *tokens, int *pos, int end, int mode, int doubleParen) { return 0; }
