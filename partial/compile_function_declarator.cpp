/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_function_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end, unsigned char *next, int *record, struct DECL_SPEC *spec, int nameId, int nameKind, struct STATEMENT_CONTEXT *context, int *codeSize, int chainStart, struct SKIP_TABLE *skip) { return 0; }
