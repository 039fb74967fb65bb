/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int collect_arg_types(QVPP *edt, unsigned char *tokens, int pos, int end, QV_VAR_ATTR **list, int *count, int kind, int closing) { return 0; }
