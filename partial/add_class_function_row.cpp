/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
CLASSFUNCDAT * add_class_function_row(QVPP *edt, int funcRecord, int line, int flags) { return NULL; }
