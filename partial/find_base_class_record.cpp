/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_base_class_record(QVPP *edt, int *varpos, int *nameId, int classRecord) { return 0; }
