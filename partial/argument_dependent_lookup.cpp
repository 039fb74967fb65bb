/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int argument_dependent_lookup(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos, int *nameRecord, struct ARGDATA *explicitArgs, int explicitCount, QV_VAR_ATTR *object) { return 0; }
