/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int resolve_global_scope_name(QVPP *edt, unsigned char *tokens, int *pos, int end, unsigned char *next, int *varpos, int *record) { return 0; }
