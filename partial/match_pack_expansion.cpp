/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int match_pack_expansion(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar) { return 0; }
