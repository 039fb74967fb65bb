/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void patch_jump(QV_BUFFER *code, int dispPos, int target) { }
