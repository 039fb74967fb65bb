/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int fetch_stored_text(QVPP *edt, int *offset, unsigned char **text, unsigned char *buffer, int bufferSize) { return 0; }
