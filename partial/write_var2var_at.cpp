/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void write_var2var_at(QV_BUFFER *code, int fromKind, int toKind, int pos) { }
