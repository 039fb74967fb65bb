/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void write_class_qualifier_tokens(QVPP *edt, unsigned char **text, int *length, int *capacity, int classRecord) { }
