/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_struct_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code, QV_VAR_ATTR *cls, int basePos, int levelPos, int *runPos, int *sizeOut, int isStatic, int *frame, const unsigned char *addrPiece, int pieceLen, int *endMax, int noBraces, int nested) { return 0; }
