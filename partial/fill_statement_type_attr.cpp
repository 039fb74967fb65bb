/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void fill_statement_type_attr(QVPP *edt, STATEMENT_STATE *st, QV_VAR_ATTR *attr) { }
