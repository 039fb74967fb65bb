/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int is_constant_initializer(QVPP *edt, unsigned char *tokens, int start, int end, int *count, int listFlag, int stringMode, int stringFlag) { return 0; }
