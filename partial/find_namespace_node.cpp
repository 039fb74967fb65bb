/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
NAME_TREE * find_namespace_node(NAME_TREE *first, NAME_TREE *end, int nsID) { return NULL; }
