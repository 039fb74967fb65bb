/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int resolve_qualified_name(QVPP *edt, unsigned char *tokens, int *pos, int end, unsigned char *next, int mode, int nameId) { return 0; }
