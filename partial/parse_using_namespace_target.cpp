/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void parse_using_namespace_target(QVPP *edt, unsigned char *tokens, int *pos, int end, unsigned char *next, int *nsID) { }
