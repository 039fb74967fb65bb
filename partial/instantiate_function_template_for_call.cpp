/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int instantiate_function_template_for_call(QVPP *edt, int chain, int findGenerated, ARGDATA *explicitArgs, int explicitCount, QV_VAR_ATTR *classInfo, QV_VAR_ATTR *args, int argCount, int *cost, int report, int *deferred, QV_VAR_ATTR *target) { return 0; }
