/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
int instantiate_template(QVPP *edt, unsigned char *tokens, int *pos, int endOrCount, int templateRecord, int *nameId, int nameFlag, int declareOnly) { return 0; }
