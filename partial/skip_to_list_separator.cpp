/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int skip_to_list_separator(QVPP *edt, unsigned char *tokens, int *pos, int end, int closing) { return 0; }
