/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void report_conversion_error(QVPP *edt, QV_VAR_ATTR *T, QV_VAR_ATTR *S, int contextCode, int errNo) { }
