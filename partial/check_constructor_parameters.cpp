/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void check_constructor_parameters(QVPP *edt, int funcRecord, int specialMark) { }
