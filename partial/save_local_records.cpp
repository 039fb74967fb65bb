/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void save_local_records(QVPP *edt, int funcRecord, int tablePos) { }
