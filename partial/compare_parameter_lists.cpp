/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compare_parameter_lists(QVPP *edt, int funcRecord, int firstParam, int length, int merge) { return 0; }
