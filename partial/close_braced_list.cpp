/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void close_braced_list(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code, QV_VAR_ATTR *value, int *kind, unsigned char *next) { }
