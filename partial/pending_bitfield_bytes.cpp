/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int pending_bitfield_bytes(const STATEMENT_STATE *st) { return 0; }
