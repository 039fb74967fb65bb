/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_class_function_row(QVPP *edt, int funcRecord) { return 0; }
