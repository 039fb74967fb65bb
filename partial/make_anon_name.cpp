/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int make_anon_name(QVPP *edt, int lambda) { return 0; }
