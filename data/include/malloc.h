/* malloc.h - heap services and stack blocks. _alloca is the compiler's
 * own stack allocation; it is an error at file scope. */
#ifndef _INC_MALLOC
#define _INC_MALLOC

#include <crtdefs.h>

#define _HEAPEMPTY (-1)
#define _HEAPOK (-2)
#define _HEAPBADBEGIN (-3)
#define _HEAPBADNODE (-4)
#define _HEAPEND (-5)
#define _HEAPBADPTR (-6)
#define _FREEENTRY 0
#define _USEDENTRY 1

typedef struct _heapinfo {
    int *_pentry;
    size_t _size;
    int _useflag;
} _HEAPINFO;

void *malloc(size_t);
void free(void *);
void *calloc(size_t, size_t);
void *realloc(void *, size_t);
void _aligned_free(void *);
void *_aligned_malloc(size_t, size_t);
void *_aligned_offset_malloc(size_t, size_t, size_t);
void *_aligned_realloc(void *, size_t, size_t);
void *_aligned_offset_realloc(void *, size_t, size_t, size_t);
void *_expand(void *, size_t);
size_t _msize(void *);
int _heapwalk(_HEAPINFO *);
int _heapadd(void *, size_t);
int _heapchk(void);
int _heapmin(void);
int _heapset(unsigned int);
size_t _heapused(size_t *, size_t *);
void *_alloca(size_t);
#define alloca _alloca

#endif
