/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_parameter_list(QVPP *edt, unsigned char *tokens, int *pos, int end, int funcRecord, int *firstParam, int *paramLen, int *argSize, struct STATEMENT_CONTEXT *context) { return 0; }
