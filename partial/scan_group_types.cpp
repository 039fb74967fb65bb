/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void scan_group_types(QVPP *edt, unsigned char *tokens, int *pos, int end, int groupKind) { }
