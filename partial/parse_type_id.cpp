/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_type_id(QVPP *edt, QV_BUFFER *code, unsigned char *tokens, int *pos, int end, int *found, QV_VAR_ATTR *type) { return 0; }
