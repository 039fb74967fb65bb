/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void destroy_members_and_bases(QVPP *edt, int *frame, QV_BUFFER *code, int destructor) { }
