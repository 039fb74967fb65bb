/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void apply_named_type_specifier(QVPP *edt, STATEMENT_STATE *st, int record) { }
