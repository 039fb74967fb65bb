/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int place_declared_object(QVPP *edt, STATEMENT_STATE *st, int size, int align) { return 0; }
