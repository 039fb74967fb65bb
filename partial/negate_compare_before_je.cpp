/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int negate_compare_before_je(QV_BUFFER *code) { return 0; }
