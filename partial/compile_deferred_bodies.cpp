/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void compile_deferred_bodies(QVPP *edt, unsigned char *tokens, int funcRecord, QV_BUFFER *code) { }
