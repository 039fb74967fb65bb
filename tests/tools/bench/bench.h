/* What the benchmark programs use of the C run time: the system headers, or,
 * in a build without them (the source is compiled with QVNOH defined first),
 * the few declarations written out here. */
#ifdef QVNOH
typedef unsigned int size_t;
int printf(const char *, ...);
int sprintf(char *, const char *, ...);
void *malloc(size_t);
void free(void *);
void qsort(void *, size_t, size_t, int (*)(const void *, const void *));
int strcmp(const char *, const char *);
char *strcpy(char *, const char *);
size_t strlen(const char *);
void *memset(void *, int, size_t);
#define NULL 0
#else
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#endif
