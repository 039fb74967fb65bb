/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int construct_bases(QVPP *edt, unsigned char *tokens, int end, int *frame, int initCount, QV_BUFFER *code, int constructor) { return 0; }
