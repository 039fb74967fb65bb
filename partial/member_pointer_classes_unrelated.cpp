/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int member_pointer_classes_unrelated(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S) { return 0; }
