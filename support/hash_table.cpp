// Chained name hash table in one relocatable block addressed by offsets.
// The layout is shared byte for byte with compiled programs: a 12-byte head
// {used, allocated, m_prime}, m_prime bucket offsets, then packed entries
// {next, length (i16), function (u16), macro, symbol/key, asm word, name, 0}.
// Positions handed out are entry offset + 4.
#include <stdlib.h>
#include <string.h>
#include "qvapi.h"

#define HASH_DEFAULT_PRIME  37
#define HASH_ENTRY_HEAD     20      // next + length + function + macro + key + asm
#define HASH_GROW_MIN       65536
#define HASH_MAX_BYTES      0x7FFFFFFFLL

static inline int *hash_bucket(HASH_TABLE *tab, unsigned bucket)
{
    return (int *)((char *)tab + HASH_BIN + 4 * bucket);
}

static inline char *hash_entry(HASH_TABLE *tab, int offset)
{
    return (char *)tab + offset;
}

static unsigned hash_value(const void *units, int len, int unit_size)
{
    unsigned h = 0;
    if (unit_size == 1) {
        const unsigned char *p = (const unsigned char *)units;
        for (int i = 0; i < len; i++)
            h = h * 33 + p[i];
    } else {
        const unsigned short *p = (const unsigned short *)units;
        for (int i = 0; i < len; i++)
            h = h * 33 + p[i];
    }
    return h;
}

// Names are short: a byte loop beats the library call.
static inline int same_bytes(const char *stored, const void *name, int n)
{
    const unsigned char *a = (const unsigned char *)stored, *b = (const unsigned char *)name;
    for (int i = 0; i < n; i++)
        if (a[i] != b[i])
            return 0;
    return 1;
}

// Walks the chain of the name's bucket; returns the matching entry offset or
// -1, and the offset of the chain's last entry in *last (-1 when empty).
static int hash_lookup(HASH_TABLE *tab, const void *name, int len, int unit_size, int *last)
{
    unsigned bucket = hash_value(name, len, unit_size) % (unsigned)tab->m_prime;
    int offset = *hash_bucket(tab, bucket);
    int tail = -1;
    while (offset != -1) {
        char *entry = hash_entry(tab, offset);
        short stored_len;
        memcpy(&stored_len, entry + 4, sizeof stored_len);
        if (stored_len == len && same_bytes(entry + HASH_ENTRY_HEAD, name, len * unit_size))
            return offset;
        tail = offset;
        memcpy(&offset, entry, sizeof offset);
    }
    if (last)
        *last = tail;
    return -1;
}

extern "C" HASH_TABLE *QV_hashInit(int m_prime)
{
    if (m_prime <= 0 || m_prime > 0x0FFFFFFF)
        return NULL;
    HASH_TABLE *tab = (HASH_TABLE *)malloc((size_t)8 * m_prime);
    if (!tab)
        return NULL;
    tab->used = HASH_BIN + 4 * m_prime;
    tab->allocated = 8 * m_prime;
    tab->m_prime = m_prime;
    memset((char *)tab + HASH_BIN, 0xFF, (size_t)4 * m_prime);
    return tab;
}

static int hash_add(HASH_TABLE **pHash_ptr, const void *name, int len, int unit_size)
{
    if (!pHash_ptr || len < 0 || (len > 0 && !name))
        return 0;
    HASH_TABLE *tab = *pHash_ptr;
    // A table created here is stored only once the name is in it: a failed
    // add leaves the caller's pointer NULL and frees the new table.
    HASH_TABLE *created = NULL;
    if (!tab) {
        tab = created = QV_hashInit(HASH_DEFAULT_PRIME);
        if (!tab)
            return 0;
    }
    int last = -1;
    int found = hash_lookup(tab, name, len, unit_size, &last);
    if (found != -1)
        return found + 4;

    long long size = HASH_ENTRY_HEAD + (long long)(len + 1) * unit_size;
    long long needed = (long long)tab->used + size;
    if (needed > tab->allocated) {
        long long grown = (long long)tab->allocated + (size > HASH_GROW_MIN ? size : HASH_GROW_MIN);
        if (grown < 2LL * tab->used)
            grown = 2LL * tab->used;
        HASH_TABLE *moved = grown > HASH_MAX_BYTES ? NULL : (HASH_TABLE *)realloc(tab, (size_t)grown);
        if (!moved) {
            free(created);
            return 0;
        }
        tab = moved;
        tab->allocated = (int)grown;
    }

    int offset = tab->used;
    char *entry = hash_entry(tab, offset);
    int next = -1;
    short stored_len = (short)len;
    memcpy(entry, &next, 4);
    memcpy(entry + 4, &stored_len, 2);
    memset(entry + 6, 0, HASH_ENTRY_HEAD - 6);
    memcpy(entry + HASH_ENTRY_HEAD, name, (size_t)len * unit_size);
    memset(entry + HASH_ENTRY_HEAD + (size_t)len * unit_size, 0, unit_size);
    if (last == -1) {
        unsigned bucket = hash_value(name, len, unit_size) % (unsigned)tab->m_prime;
        *hash_bucket(tab, bucket) = offset;
    } else {
        memcpy(hash_entry(tab, last), &offset, 4);
    }
    tab->used = offset + (int)size;
    *pHash_ptr = tab;
    return offset + 4;
}

static int hash_find(HASH_TABLE *tab, const void *name, int len, int unit_size)
{
    if (!tab || len <= 0 || !name)
        return 0;
    int found = hash_lookup(tab, name, len, unit_size, NULL);
    return found == -1 ? 0 : found + 4;
}

extern "C" int QV_hashAddA(HASH_TABLE **pHash_ptr, const char *str_buf, int str_len)
{
    return hash_add(pHash_ptr, str_buf, str_len, 1);
}

extern "C" int QV_hashAddW(HASH_TABLE **pHash_ptr, const wchar_t *str_buf, int str_len)
{
    return hash_add(pHash_ptr, str_buf, str_len, 2);
}

extern "C" int QV_hashFindA(HASH_TABLE *hash_ptr, const char *str_buf, int str_len)
{
    return hash_find(hash_ptr, str_buf, str_len, 1);
}

extern "C" int QV_hashFindW(HASH_TABLE *hash_ptr, const wchar_t *str_buf, int str_len)
{
    return hash_find(hash_ptr, str_buf, str_len, 2);
}
