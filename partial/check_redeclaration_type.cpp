/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void check_redeclaration_type(QVPP *edt, int oldRecord, int newRecord) { }
