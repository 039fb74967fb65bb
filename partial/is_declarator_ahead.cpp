/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int is_declarator_ahead(QVPP *edt, unsigned char *tokens, int pos, int end) { return 0; }
