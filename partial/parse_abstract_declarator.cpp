/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_abstract_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr) { return 0; }
