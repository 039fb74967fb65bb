/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int store_default_arg_text(QVPP *edt, unsigned char *tokens, int *pos, int end, int record, unsigned char *next, int closing) { return 0; }
