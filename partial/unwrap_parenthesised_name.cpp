/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int unwrap_parenthesised_name(QVPP *edt, unsigned char *tokens, int *pos, int end, struct SKIP_TABLE *table) { return 0; }
