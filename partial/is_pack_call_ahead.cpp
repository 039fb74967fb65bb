/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int is_pack_call_ahead(QVPP *edt, unsigned char *tokens, int *pos, int end) { return 0; }
