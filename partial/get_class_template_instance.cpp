/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int get_class_template_instance(QVPP *edt, unsigned char *tokens, int *pos, int end, int templateRecord, int nameId, int *shortName) { return 0; }
