/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void compile_function_definition(QVPP *edt, unsigned char *tokens, int *pos, int end, int paramPos, int paramLen, int argSize, int funcRecord, RECORD_BLOCK *extra) { }
