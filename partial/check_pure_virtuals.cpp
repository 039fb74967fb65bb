/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void check_pure_virtuals(QVPP *edt, int classRecord, int nameRecord, int **list, int *count) { }
