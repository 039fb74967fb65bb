/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void define_static_member(QVPP *edt, int member, int classRecord, int textOffset, int *frame) { }
