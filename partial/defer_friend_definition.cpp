/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void defer_friend_definition(QVPP *edt, unsigned char *tokens, int *pos, int end, int start, int line) { }
