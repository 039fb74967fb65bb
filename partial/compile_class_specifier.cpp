/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_class_specifier(QVPP *edt, unsigned char *tokens, int *pos, int end, int *typeWord, int *sizeOut, int *alignOut, int keyword, int enumMode, int callerMode, int specFlags, int templateRecord, int *bodyRead) { return 0; }
