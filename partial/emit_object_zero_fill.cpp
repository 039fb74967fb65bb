/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_object_zero_fill(QVPP *edt, QV_BUFFER *code, int start, int end, int objectPos, const unsigned char *piece, int pieceLen, int skip) { }
