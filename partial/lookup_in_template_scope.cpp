/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int lookup_in_template_scope(QVPP *edt, int *record, int *nameId) { return 0; }
