/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int check_ambiguous_base(QVPP *edt, int classC, int base, int quiet, int memberRecord) { return 0; }
