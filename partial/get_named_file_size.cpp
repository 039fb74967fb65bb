/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int get_named_file_size(QVPP *edt, unsigned char *tokens, int *pos, int end, int keywordId) { return 0; }
