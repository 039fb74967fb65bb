/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void note_function_reference(QVPP *edt, int record) { }
