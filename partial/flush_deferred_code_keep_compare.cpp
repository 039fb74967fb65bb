/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void flush_deferred_code_keep_compare(QVPP *edt, QV_BUFFER *code, const DEFER_MARK *mark) { }
