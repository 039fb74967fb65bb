/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void skip_recorded_region(QVPP *edt, unsigned char *tokens, int *pos, int end, SKIP_TABLE *table, unsigned char *next) { }
