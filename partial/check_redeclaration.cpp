/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int check_redeclaration(QVPP *edt, struct DECL_SPEC *spec, int nextChar, int newRecord) { return 0; }
