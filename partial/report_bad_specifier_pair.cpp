/* Stand-in so that a tree with only part of the compiler links. */
#include "compiler/front.h"
void report_bad_specifier_pair(QVPP *edt, int keywordId, int *widthWord, unsigned int *specWords, int width1, int width2) { }
