/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void set_new_var_target(QVPP *edt, int pos, QV_VAR_ATTR *attr) { }
