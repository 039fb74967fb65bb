/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void emit_var2var(QV_BUFFER *code, int fromKind, int toKind) { }
