/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int add_template_friend(QVPP *edt, unsigned char *tokens, int *pos, int end, int nameId, int templateRecord) { return 0; }
