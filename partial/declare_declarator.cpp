/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int declare_declarator(QVPP *edt, unsigned char *tokens, int *pos, int end, int varpos, int *name, unsigned char *next, DECL_SPEC *spec, struct STATEMENT_CONTEXT *context, int *frame, int reportRecord, struct SKIP_TABLE *table) { return 0; }
