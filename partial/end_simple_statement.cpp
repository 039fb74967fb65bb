/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int end_simple_statement(QVPP *edt, STATEMENT_STATE *st) { return 0; }
