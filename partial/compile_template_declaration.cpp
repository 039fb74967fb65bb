/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compile_template_declaration(QVPP *edt, unsigned char *tokens, int *pos, int end, int *nameOut, int noNamespace, int *kindOut, int *templateOut, int friendPos, int friendLine) { return 0; }
