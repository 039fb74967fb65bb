/* search.h - binary search and sorting; the comparators are plain C
 * functions (the callback thunks take their parameter lists from here). */
#ifndef _INC_SEARCH
#define _INC_SEARCH

#include <crtdefs.h>

void *bsearch_s(const void *, const void *, rsize_t, rsize_t,
                int (*)(void *, const void *, const void *), void *);
void *bsearch(const void *, const void *, size_t, size_t, int (*)(const void *, const void *));
void qsort_s(void *, rsize_t, rsize_t, int (*)(void *, const void *, const void *), void *);
void qsort(void *, size_t, size_t, int (*)(const void *, const void *));

#endif
