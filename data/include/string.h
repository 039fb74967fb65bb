/* string.h - byte strings and memory blocks.
 *
 * The old unprefixed names (strdup, stricmp, ...) are the run time's own
 * entry points under those names. strnlen has no row: it is a body here.
 */
#ifndef _INC_STRING
#define _INC_STRING

#include <crtdefs.h>

/* Declares the operations on raw memory, which take explicit byte counts, and on strings, which
   run up to a terminating zero. Most of the str functions work on storage the caller supplies, so
   the destination must already have room for the result and its terminator. The one body, strnlen,
   bounds its search for that terminator. */
void *memcpy(void *, const void *, size_t);
int memcmp(const void *, const void *, size_t);
void *memset(void *, int, size_t);
char *_strset(char *, int);
char *strcpy(char *, const char *);
char *strcat(char *, const char *);
int strcmp(const char *, const char *);
size_t strlen(const char *);
void *_memccpy(void *, const void *, int, size_t);
void *memchr(const void *, int, size_t);
int _memicmp(const void *, const void *, size_t);
void *memmove(void *, const void *, size_t);
char *strchr(const char *, int);
int _strcmpi(const char *, const char *);
int _stricmp(const char *, const char *);
int strcoll(const char *, const char *);
int _stricoll(const char *, const char *);
int _strncoll(const char *, const char *, size_t);
int _strnicoll(const char *, const char *, size_t);
size_t strcspn(const char *, const char *);
/* The copy is allocated with malloc; the caller owns it and releases it with free. */
char *_strdup(const char *);
char *_strerror(const char *);
char *strerror(int);
char *_strlwr(char *);
char *strncat(char *, const char *, size_t);
int strncmp(const char *, const char *, size_t);
int _strnicmp(const char *, const char *, size_t);
/* Writes no terminator when the source has n or more characters, so the caller must add one. */
char *strncpy(char *, const char *, size_t);
char *_strnset(char *, int, size_t);
char *strpbrk(const char *, const char *);
char *strrchr(const char *, int);
char *_strrev(char *);
size_t strspn(const char *, const char *);
char *strstr(const char *, const char *);
char *strtok(char *, const char *);
char *_strupr(char *);
size_t strxfrm(char *, const char *, size_t);
/* Keeps its position in the caller's pointer instead of the hidden state of strtok, so two scans
   can be interleaved. */
char *strtok_s(char *, const char *, char **);
errno_t strncpy_s(char *, rsize_t, const char *, rsize_t);
errno_t memcpy_s(void *, rsize_t, const void *, rsize_t);
size_t __strncnt(const char *, size_t);
void *memccpy(void *, const void *, int, size_t);
int memicmp(const void *, const void *, size_t);
int strcmpi(const char *, const char *);
int stricmp(const char *, const char *);
char *strdup(const char *);
char *strlwr(char *);
int strnicmp(const char *, const char *, size_t);
char *strnset(char *, int, size_t);
char *strrev(char *);
char *strset(char *, int);
char *strupr(char *);

size_t strnlen(const char *s, size_t n)
{
    size_t i = 0;
    /* The bound is tested before the byte is read, so s[n] is never touched and s needs no
       terminator within n bytes. For abc, n = 2 gives 2 and n = 10 gives 3. */
    while (i < n && s[i])
        i++;
    return i;
}

#endif
