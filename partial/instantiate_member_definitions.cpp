/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void instantiate_member_definitions(QVPP *edt, int instance, int nestedOnly) { }
