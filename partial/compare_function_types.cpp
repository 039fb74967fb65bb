/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compare_function_types(QVPP *edt, int recordA, int recordB) { return 0; }
