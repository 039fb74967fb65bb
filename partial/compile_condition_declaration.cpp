/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void compile_condition_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code, int *frame, int funcRecord, struct STATEMENT_CONTEXT *context, QV_VAR_ATTR *attr, int startPos, int startLine) { }
