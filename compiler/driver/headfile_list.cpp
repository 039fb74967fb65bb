// The head-file list: every file a compilation reads, found or appended by
// name, and read back by index.
#include <stdlib.h>
#include <string.h>
#include "compiler/driver/driver.h"
#include "support/files.h"

// Entry: i16 name length with its zero, u8 once flag, u8 unused, u32 name
// hash, u64 time, the name; the list ends with a 16-bit zero.
#define HEAD_ENTRY_HEAD 16

// Keeps the files of a compilation in one byte block of variable-length entries. QV_set_headfile
// looks a name up by hash, length and letters and appends it when it is new, so indexes and
// offsets given out earlier stay valid although the block may move. The hash folds A-Z because the
// name comparison does too; "Ab" and "aB" both give 97 * 33 + 98 = 3299. headfile_count walks a
// list within its length, and QV_get_headfile turns an index back into a name.
unsigned int headfile_name_hash(const char *name, int len)
{
    unsigned int h = 0;
    for (int i = 0; i < len; i++) {
        unsigned char b = (unsigned char)name[i];
        if (b >= 'A' && b <= 'Z')
            b = (unsigned char)(b + 32);
        h = h * 33 + b;
    }
    return h;
}

static int entry_length(const char *list, int off)
{
    // Copied bytewise since name lengths put entries at odd offsets. The value is signed, so a
    // damaged length can be negative and callers test for that.
    short n;
    memcpy(&n, list + off, 2);
    return n;
}

static int same_name_nocase(const char *a, const char *b, int len)
{
    for (int i = 0; i < len; i++) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y + 32);
        if (x != y)
            return 0;
    }
    return 1;
}

int headfile_count(const char *list, int len)
{
    if (!list || len < 2)
        return -1;
    int off = 0, count = 0;
    for (;;) {
        // Running out of bytes before the zero length is found means the end mark is lost.
        if (off + 2 > len)
            return -1;
        int n = entry_length(list, off);
        if (n == 0)
            return count;
        if (n < 0 || off + HEAD_ENTRY_HEAD + n > len)
            return -1;
        off += HEAD_ENTRY_HEAD + n;
        count++;
    }
}

extern "C" int __stdcall QV_set_headfile(char *head_file, char **hdBuf, int *hdLen,
                                         long long cpp_time, QVPP *edt, int *pHeadpos)
{
    (void)edt;
    // Without a list the call only releases head_file, which must then be a malloc block.
    if (!hdBuf) {
        free(head_file);
        return -1;
    }
    if (!head_file || !hdLen)
        return -1;
    // A zero time asks for the file's own write time. An entry already listed keeps the time it
    // has.
    long long when = cpp_time ? cpp_time : file_write_time(head_file);
    if (!*hdBuf) {
        char *list = (char *)malloc(2);
        if (!list)
            return -1;
        list[0] = list[1] = 0;
        *hdBuf = list;
        *hdLen = 2;
    }
    size_t nameLen = strlen(head_file);
    // The length with its zero must fit the i16 field, so 32766 characters is the longest name.
    if (nameLen + 1 > 0x7FFF)
        return -1;
    int len = (int)nameLen + 1;
    unsigned int hash = headfile_name_hash(head_file, (int)nameLen);
    char *list = *hdBuf;
    int off = 0, index = 0;
    // The walk stays inside the list's bytes even when its end mark is lost.
    while (off + 2 <= *hdLen) {
        int n = entry_length(list, off);
        if (n <= 0 || off + HEAD_ENTRY_HEAD + n > *hdLen)
            break;
        unsigned int h;
        memcpy(&h, list + off + 4, 4);
        if (h == hash && n == len && same_name_nocase(list + off + HEAD_ENTRY_HEAD, head_file, (int)nameLen)) {
            if (pHeadpos)
                *pHeadpos = off;
            return index;
        }
        off += HEAD_ENTRY_HEAD + n;
        index++;
    }
    // The new entry starts where the walk stopped, over the old end mark. "a.h" in an empty list:
    // 0 + 16 + 4 + 2 = 22 bytes, next entry at 20.
    int newLen = off + HEAD_ENTRY_HEAD + len + 2;
    char *grown = (char *)realloc(list, (size_t)newLen);
    // On failure *hdBuf still owns the unchanged old block.
    if (!grown)
        return -1;
    list = grown;
    short n16 = (short)len;
    memcpy(list + off, &n16, 2);
    list[off + 2] = 0;
    list[off + 3] = 0;
    memcpy(list + off + 4, &hash, 4);
    memcpy(list + off + 8, &when, 8);
    memcpy(list + off + HEAD_ENTRY_HEAD, head_file, (size_t)len);
    list[newLen - 2] = 0;
    list[newLen - 1] = 0;
    *hdBuf = list;
    *hdLen = newLen;
    if (pHeadpos)
        *pHeadpos = off;
    return index;
}

extern "C" QV_API char *QV_get_headfile(const char *nptr, int fpos)
{
    if (!nptr || fpos < 0)
        return NULL;
    // No byte length is passed, so this walk depends on the end mark.
    const char *p = nptr;
    int n = entry_length(p, 0);
    if (n <= 0)
        return NULL;
    // A leading folder entry (name ending in a backslash) is not counted.
    if (n >= 2 && p[HEAD_ENTRY_HEAD + n - 2] == '\\')
        fpos++;
    for (int i = 0; i < fpos; i++) {
        n = entry_length(p, 0);
        if (n <= 0)
            return NULL;
        p += HEAD_ENTRY_HEAD + n;
    }
    // An index equal to the number of entries lands on the end mark and gives NULL.
    if (entry_length(p, 0) <= 0)
        return NULL;
    return (char *)p + HEAD_ENTRY_HEAD;
}
