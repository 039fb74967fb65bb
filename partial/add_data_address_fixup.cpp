/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void add_data_address_fixup(QVPP *edt, int taggedOffset, int len, int target) { }
