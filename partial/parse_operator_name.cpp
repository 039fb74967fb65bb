/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_operator_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int nonMember, unsigned char *next, int mode) { return 0; }
