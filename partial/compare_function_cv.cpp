/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compare_function_cv(QVPP *edt, int funcRecord, int trailing) { return 0; }
