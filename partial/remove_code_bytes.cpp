/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void remove_code_bytes(QV_BUFFER *code, int pos, int n) { }
