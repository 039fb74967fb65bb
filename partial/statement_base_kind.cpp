/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int statement_base_kind(QVPP *edt, STATEMENT_STATE *st) { return 0; }
