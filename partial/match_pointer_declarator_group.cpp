/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int match_pointer_declarator_group(QVPP *edt, unsigned char *tokens, int pos, int end, unsigned char *next) { return 0; }
