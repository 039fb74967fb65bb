/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void add_global_var_row(QVPP *edt, int pos, int len, int record, int varParapos, int parentParapos) { }
