/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int get_parameter_slot_size(QVPP *edt, int funcRecord, int *slotSize) { return 0; }
