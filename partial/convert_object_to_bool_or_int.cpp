/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int convert_object_to_bool_or_int(QVPP *edt, int *frame, QV_BUFFER *code, int mark, QV_VAR_ATTR *attr, int *kind, int toBool) { return 0; }
