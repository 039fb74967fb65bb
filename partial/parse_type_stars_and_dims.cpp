/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void parse_type_stars_and_dims(QVPP *edt, unsigned char *tokens, int *pos, int end, QV_VAR_ATTR *attr, unsigned char *next) { }
