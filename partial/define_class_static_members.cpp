/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void define_class_static_members(QVPP *edt, int first, int end, int classRecord, int *frame) { }
