/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int find_base_instance_of_template(QVPP *edt, int *classRecord, int templateName, int *record) { return 0; }
