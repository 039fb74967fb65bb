/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int match_function_signature(QVPP *edt, int funcA, int funcB) { return 0; }
