/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int note_case_initialization(QVPP *edt, int entry) { return 0; }
