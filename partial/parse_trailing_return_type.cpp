/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_trailing_return_type(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr, int decltypeFlag, unsigned char *next, int funcRecord) { return 0; }
