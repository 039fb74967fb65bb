/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int store_token_text(QVPP *edt, void *block, int length, const unsigned char *bytes) { return 0; }
