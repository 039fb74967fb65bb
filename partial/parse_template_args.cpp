/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int parse_template_args(QVPP *edt, unsigned char *tokens, int *pos, int end, ARGDATA *args, int maxCount, int templateRecord, int paramsInScope, int paramCount, int nsTemplate, ARGDATA *defaults) { return 0; }
