// Growable arrays: the one growth rule of every list and byte buffer, and a
// block resize that keeps the old block on failure.
#include <stdlib.h>
#include "qvapi.h"

#define GROW_MIN_ITEMS 1024
#define GROW_MAX_BYTES 0x7FFFFFFFLL

extern "C" void *QV_growRealloc(void *memBuf, int dcnt, int *xcnt, int addSize, int itemSize, int minSize)
{
    if (!memBuf || !xcnt || itemSize <= 0)
        return NULL;
    void **items = (void **)memBuf;
    long long step = minSize < GROW_MIN_ITEMS ? GROW_MIN_ITEMS : minSize;
    if (addSize > step)
        step = addSize;
    long long capacity = (long long)*xcnt + step;
    if (capacity < 2LL * dcnt)
        capacity = 2LL * dcnt;
    // The byte size must fit a signed 32-bit size; a wrapped size would make
    // the block smaller than the capacity recorded for it.
    long long bytes = capacity * itemSize;
    if (capacity <= 0 || capacity > GROW_MAX_BYTES || bytes > GROW_MAX_BYTES)
        return NULL;
    void *grown = realloc(*items, (size_t)bytes);
    if (!grown)
        return NULL;
    *items = grown;
    *xcnt = (int)capacity;
    return grown;
}

extern "C" void *QV_realloc(void *memBuf, int memSize)
{
    if (!memBuf || memSize < 0)
        return NULL;
    void **block = (void **)memBuf;
    // realloc to 0 bytes frees the block and returns NULL, which would leave
    // the caller's pointer dangling: keep a 1-byte block instead.
    void *resized = realloc(*block, memSize ? (size_t)memSize : 1);
    if (!resized)
        return NULL;
    *block = resized;
    return resized;
}
