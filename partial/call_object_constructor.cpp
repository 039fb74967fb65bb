/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int call_object_constructor(QVPP *edt, int classRecord, int ctorChain, QV_VAR_ATTR *arg, QV_BUFFER *code, const unsigned char *objCode, int objLen) { return 0; }
