/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int negate_last_compare(QV_BUFFER *code) { return 0; }
