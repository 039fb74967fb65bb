/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_base_class_path(QVPP *edt, int nameId, int *vector, int classRecord) { return 0; }
