/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void add_friend_record(QVPP *edt, int nameId, int record, int line) { }
