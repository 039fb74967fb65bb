/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int type_name_without_cv(QVPP *edt, char *buf, int size, int classRecord, int *qualifiers) { return 0; }
