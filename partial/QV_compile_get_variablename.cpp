/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
extern "C" QV_API int QV_compile_get_variablename(QVPP *edt, int *pVarpos, int searchType) { return 0; }
