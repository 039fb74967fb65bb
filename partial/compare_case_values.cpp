/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int compare_case_values(const void *a, const void *b) { return 0; }
