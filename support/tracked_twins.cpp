// The QVC_* twins of test builds: each does the work of its plain function
// and records the resource in the tracking table with the caller's file and
// line; blocks carry a guard zone behind their asked size.
#include <windows.h>
#include <stdint.h>
#include <stdlib.h>
#include "qvapi.h"
#include "support/tracker_table.h"

// Largest block size that still leaves room for the guard zone.
static const long long MAX_TRACKED_SIZE = 0x7FFFFFFFLL - TRACK_GUARD_SIZE;

static void record(void *handle, const char *file, int line, int type, int size)
{
    if (!handle)
        return;
    tracker_lock();
    add_tracker_row(handle, file, line, type, size);
    tracker_unlock();
}

// ---------------------------------------------------------------------------
// Allocation and resize

extern "C" void *QVC_malloc(const char *filePtr, int lineNo, int memSize)
{
    if (memSize < 0 || memSize > MAX_TRACKED_SIZE)
        return NULL;
    void *block = malloc((size_t)memSize + TRACK_GUARD_SIZE);
    if (!block)
        return NULL;
    fill_guard_zone(block, memSize);
    record(block, filePtr, lineNo, lineNo < 0 ? TRACK_NEW : TRACK_MALLOC, memSize);
    return block;
}

extern "C" void *QVC_calloc(const char *filePtr, int lineNo, int mNum, int memSize)
{
    if (mNum < 0 || memSize < 0)
        return NULL;
    long long total = (long long)mNum * memSize;
    if (total > MAX_TRACKED_SIZE)
        return NULL;
    void *block = calloc(1, (size_t)total + TRACK_GUARD_SIZE);
    if (!block)
        return NULL;
    fill_guard_zone(block, (int)total);
    record(block, filePtr, lineNo, TRACK_CALLOC, (int)total);
    return block;
}

// Resizes the block at *slot to bytes (+ guard) under the lock. A block
// unknown to the table is recorded as a bad resize and left alone: the
// resize starts from NULL. Returns the new block, or NULL with *slot kept.
static void *resize_tracked(const char *file, int line, void **slot, long long bytes)
{
    tracker_lock();
    void *old = *slot;
    void *from = old;
    int row = -1;
    if (old) {
        row = find_block_row(old);
        if (row >= 0) {
            check_guard_zone(old, row);
        } else {
            add_tracker_row(old, file, line, TRACK_BAD_RESIZE, -1);
            from = NULL;
        }
    }
    void *block = NULL;
    if (bytes >= 0 && bytes <= MAX_TRACKED_SIZE)
        block = realloc(from, (size_t)bytes + TRACK_GUARD_SIZE);
    if (block) {
        if (row >= 0)
            set_tracker_row(row, block, file, line, TRACK_REALLOC, (int)bytes);
        else
            add_tracker_row(block, file, line, TRACK_REALLOC, (int)bytes);
        *slot = block;
        fill_guard_zone(block, (int)bytes);
    }
    tracker_unlock();
    return block;
}

extern "C" void *QVC_realloc(const char *filePtr, int lineNo, void *memBuf, int memSize)
{
    if (!memBuf)
        return NULL;
    return resize_tracked(filePtr, lineNo, (void **)memBuf, memSize);
}

extern "C" void *QVC_growRealloc(const char *filePtr, int lineNo, void *memBuf, int dcnt, int *xcnt,
                                 int addSize, int itemSize, int minSize)
{
    if (!memBuf || !xcnt)
        return NULL;
    long long step = minSize < 1024 ? 1024 : minSize;
    if (addSize > step)
        step = addSize;
    long long capacity = (long long)*xcnt + step;
    if (capacity < 2LL * dcnt)
        capacity = 2LL * dcnt;
    // A byte size that does not fit fails like a failed allocation.
    long long bytes = itemSize > 0 ? (long long)itemSize * capacity : -1;
    if (bytes > MAX_TRACKED_SIZE)
        bytes = -1;
    void *block = resize_tracked(filePtr, lineNo, (void **)memBuf, bytes);
    if (block)
        *xcnt = (int)(bytes / itemSize);
    return block;
}

extern "C" int QVC_free(const char *filePtr, int lineNo, void *memBuf)
{
    if (!memBuf)
        return 0;
    tracker_lock();
    int known = untrack_resource(filePtr, lineNo, memBuf, lineNo < 0 ? TRACK_BAD_DELETE : TRACK_BAD_FREE);
    tracker_unlock();
    if (!known)
        return 0;
    free(memBuf);
    return 1;
}

// ---------------------------------------------------------------------------
// Streams

extern "C" FILE *QVC_fopen(const char *filePtr, int lineNo, const char *fileName, const char *mode)
{
    if (!fileName || !mode)
        return NULL;
    FILE *fp = fopen(fileName, mode);
    record(fp, filePtr, lineNo, TRACK_FILE, -1);
    return fp;
}

extern "C" FILE *QVC_wfopen(const char *filePtr, int lineNo, const wchar_t *fileName, const wchar_t *mode)
{
    if (!fileName || !mode)
        return NULL;
    FILE *fp = _wfopen(fileName, mode);
    record(fp, filePtr, lineNo, TRACK_FILE, -1);
    return fp;
}

extern "C" FILE *QVC_tmpfile(const char *filePtr, int lineNo)
{
    FILE *fp = tmpfile();
    record(fp, filePtr, lineNo, TRACK_FILE, -1);
    return fp;
}

extern "C" int QVC_fclose(const char *filePtr, int lineNo, FILE *fp)
{
    if (!fp)
        return EOF;
    tracker_lock();
    int known = untrack_resource(filePtr, lineNo, fp, TRACK_BAD_FCLOSE);
    tracker_unlock();
    if (!known)
        return 0;
    return fclose(fp);
}

// ---------------------------------------------------------------------------
// Library functions that return blocks

extern "C" int QVC_readfile(const char *filePtr, int lineNo, const char *filename, char **pTxtbuf)
{
    int size = QV_readfile(filename, pTxtbuf);
    if (pTxtbuf)
        record(*pTxtbuf, filePtr, lineNo, TRACK_MALLOC, -1);
    return size;
}

extern "C" int QVC_compress(const char *filePtr, int lineNo, char **pDesbuf, const void *srcbuf, int slen)
{
    if (!pDesbuf)
        return 0;
    int len = QV_compress(pDesbuf, srcbuf, slen);
    record(*pDesbuf, filePtr, lineNo, TRACK_MALLOC, -1);
    return len;
}

extern "C" int QVC_uncompress(const char *filePtr, int lineNo, char **pDesbuf, const void *srcbuf, int slen)
{
    if (!pDesbuf)
        return 0;
    int len = QV_uncompress(pDesbuf, srcbuf, slen);
    record(*pDesbuf, filePtr, lineNo, TRACK_MALLOC, -1);
    return len;
}

extern "C" wchar_t *QVC_charToWide(const char *filePtr, int lineNo, int *pLen, const char *srcbuf, int glen)
{
    wchar_t *text = QV_charToWide(pLen, srcbuf, glen);
    record(text, filePtr, lineNo, TRACK_MALLOC, -1);
    return text;
}

extern "C" char *QVC_wideToChar(const char *filePtr, int lineNo, int *pLen, const wchar_t *srcbuf, int glen)
{
    char *text = QV_wideToChar(pLen, srcbuf, glen);
    record(text, filePtr, lineNo, TRACK_MALLOC, -1);
    return text;
}

extern "C" HASH_TABLE *QVC_hashInit(const char *filePtr, int lineNo, int m_prime)
{
    HASH_TABLE *table = QV_hashInit(m_prime);
    record(table, filePtr, lineNo, TRACK_MALLOC, -1);
    return table;
}

typedef int (*hash_add_fn)(HASH_TABLE **pHash_ptr, const void *str_buf, int str_len);

static int QV_hashAddA_any(HASH_TABLE **t, const void *s, int n) { return QV_hashAddA(t, (const char *)s, n); }
static int QV_hashAddW_any(HASH_TABLE **t, const void *s, int n) { return QV_hashAddW(t, (const wchar_t *)s, n); }

// A hash add is a resize of the table block without a guard zone: an
// unknown table is recorded as a bad resize and a new table is begun.
static int hash_add_tracked(const char *file, int line, HASH_TABLE **pHash_ptr, const void *str_buf,
                            int str_len, hash_add_fn add)
{
    if (!pHash_ptr)
        return 0;
    tracker_lock();
    HASH_TABLE *old = *pHash_ptr;
    HASH_TABLE *table = old;
    if (old) {
        int row = find_block_row(old);
        if (row >= 0) {
            check_guard_zone(old, row);
        } else {
            add_tracker_row(old, file, line, TRACK_BAD_RESIZE, -1);
            table = NULL;
        }
    }
    HASH_TABLE *before = table;
    int allocated = table ? table->allocated : 0;
    int pos = add(&table, str_buf, str_len);
    if (pos && table) {
        if (table != before || table->allocated != allocated)
            retrack_block(before, table, -1, TRACK_REALLOC, file, line);
        *pHash_ptr = table;
    }
    tracker_unlock();
    return pos;
}

extern "C" int QVC_hashAddA(const char *filePtr, int lineNo, HASH_TABLE **pHash_ptr, const char *str_buf, int str_len)
{
    return hash_add_tracked(filePtr, lineNo, pHash_ptr, str_buf, str_len, QV_hashAddA_any);
}

extern "C" int QVC_hashAddW(const char *filePtr, int lineNo, HASH_TABLE **pHash_ptr, const wchar_t *str_buf,
                            int str_len)
{
    return hash_add_tracked(filePtr, lineNo, pHash_ptr, str_buf, str_len, QV_hashAddW_any);
}

// ---------------------------------------------------------------------------
// Programs, pages and images

extern "C" int QVC_cppCompile(const char *filePtr, int lineNo, char **pExebuf, const char *srcbuf, int srclen,
                              const char *filename)
{
    // The values 0 to 3 select listing modes and are no address.
    bool isAddress = (uintptr_t)pExebuf > 3;
    if (isAddress)
        *pExebuf = NULL;
    int size = QV_cppCompile(pExebuf, srcbuf, srclen, filename);
    if (isAddress)
        record(*pExebuf, filePtr, lineNo, TRACK_MALLOC, -1);
    return size;
}

extern "C" void *QVC_cppLoad(const char *filePtr, int lineNo, const char *srcbuf, int srclen, void *pObj,
                             int isScript)
{
    void *handle = QV_cppLoad(srcbuf, srclen, pObj, isScript);
    record(handle, filePtr, lineNo, TRACK_PROGRAM, -1);
    return handle;
}

extern "C" int QVC_cppFree(const char *filePtr, int lineNo, void *handle)
{
    if (!handle)
        return 0;
    tracker_lock();
    int known = untrack_resource(filePtr, lineNo, handle, TRACK_BAD_CPPFREE);
    tracker_unlock();
    if (!known)
        return 0;
    QV_cppFree(handle);
    return 1;
}

extern "C" void *QVC_htmlLoad(const char *filePtr, int lineNo, const char *htmfile, const char *pPost, void *hwnd,
                              void *hookPage, void *pHookData, void *pCppObject, int aState, int htmltype,
                              int aDebug, void *pPara)
{
    void *page = QV_htmlLoad(htmfile, pPost, hwnd, hookPage, pHookData, pCppObject, aState, htmltype, aDebug,
                             pPara);
    record(page, filePtr, lineNo, TRACK_PAGE, -1);
    return page;
}

extern "C" int QVC_htmlFree(const char *filePtr, int lineNo, void *phtml)
{
    if (!phtml)
        return 0;
    tracker_lock();
    int known = untrack_resource(filePtr, lineNo, phtml, TRACK_BAD_HTMLFREE);
    tracker_unlock();
    if (!known)
        return 0;
    return QV_htmlFree(phtml);
}

// The second word of an image record is its pixel pointer.
static void *image_pixels(void *pimg)
{
    return pimg ? ((void **)pimg)[1] : NULL;
}

// Records the pixels of pimg unless the call left the record as it was.
static void record_new_pixels(void *pimg, void *before, const char *file, int line)
{
    void *pixels = image_pixels(pimg);
    if (pixels != before)
        record(pixels, file, line, TRACK_IMAGE, -1);
}

extern "C" int QVC_ImageCreate(const char *filePtr, int lineNo, void *pimg, int width, int height, int colorbit)
{
    void *before = image_pixels(pimg);
    int result = QV_ImageCreate(pimg, width, height, colorbit);
    record_new_pixels(pimg, before, filePtr, lineNo);
    return result;
}

extern "C" int QVC_ImageLoad(const char *filePtr, int lineNo, void *pimg, const void *srcptr, int srclen)
{
    void *before = image_pixels(pimg);
    int result = QV_ImageLoad(pimg, srcptr, srclen);
    record_new_pixels(pimg, before, filePtr, lineNo);
    return result;
}

extern "C" int QVC_ImageFree(const char *filePtr, int lineNo, void *pimg)
{
    if (!pimg)
        return 0;
    void *pixels = image_pixels(pimg);
    if (!pixels)
        return QV_ImageFree(pimg);
    tracker_lock();
    int known = untrack_resource(filePtr, lineNo, pixels, TRACK_BAD_IMAGEFREE);
    tracker_unlock();
    if (!known)
        return 0;
    return QV_ImageFree(pimg);
}
