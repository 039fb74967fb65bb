/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_template_instance_member(QVPP *edt, unsigned char *tokens, int *pos, int end, int classRecord, int *record) { return 0; }
