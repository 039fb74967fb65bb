/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void restore_statement_specifiers(STATEMENT_STATE *st) { }
