/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void search_class_namespace(QVPP *edt, QV_VAR_ATTR *args, int argCount, int *varpos, int *nameRecord, struct ARGDATA *explicitArgs, int explicitCount, QV_VAR_ATTR *object, int *bestCost, int classRecord) { }
