/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int lookup_in_class_and_bases(QVPP *edt, unsigned char *tokens, int *pos, int end, int classRecord, int nameId, unsigned char *next) { return 0; }
