/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_array_initializer(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_BUFFER *code, QV_VAR_ATTR *array, int basePos, int levelPos, int *runPos, int depth, int *sizeOut, int isStatic, int *frame, const unsigned char *addrPiece, int pieceLen, int *endMax, int listMode, const int *dims, int dimCount) { return 0; }
