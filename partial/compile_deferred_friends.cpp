/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void compile_deferred_friends(QVPP *edt) { }
