/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_declaration_path(QVPP *edt, STATEMENT_STATE *st, int keyword) { return 0; }
