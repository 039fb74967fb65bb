/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_friend_name(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nextChar) { return 0; }
