/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_statements(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code, int *size, void *out, int funcRecord, int className, STATEMENT_CONTEXT *context, int mode) { return 0; }
