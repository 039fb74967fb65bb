/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void write_record_attributes(QVPP *edt, DECL_SPEC *spec, int record) { }
