/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code, int *frame, INIT_DECL *decl, struct STATEMENT_CONTEXT *context) { return 0; }
