/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_ptr_operators(QVPP *edt, unsigned char *tokens, int pos, int end, QV_VAR_ATTR *attr, unsigned char *next, int tempParams, int paramCount) { return 0; }
