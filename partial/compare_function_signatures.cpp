/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compare_function_signatures(QVPP *edt, int funcA, int funcB, int report) { return 0; }
